// The page's script as its developers keep it: parts that talk one way, and one list of the names
// that tests and benchmarks reach inside the page, which can drift neither from the page nor from
// the code that reaches them.
import { test, expect } from './support/fixtures.mjs';
import { pageScript, pageParts, freeNames, namesReached } from './support/page-source.mjs';

const script = pageScript();
const parts = pageParts(script);
const pageNames = new Set(parts.flatMap((part) => part.names));
// Globals that scripts other than the page put there: the map provider's and the import benchmark's library.
const INJECTED = ['naver', 'fflate'];

// The names in the list at the top of the script.
function listedNames() {
  const list = script.comments.map((c) => c.value).join('\n').split('\n')
    .map((line) => line.trim());
  const from = list.findIndex((line) => line.startsWith('Names the tests and benchmarks reach'));
  const names = [];
  for (const line of list.slice(from + 2)) {
    if (!/^[\w$]+(, [\w$]+)*[,.]$/.test(line)) break;
    names.push(...line.slice(0, -1).split(', '));
  }
  return names;
}

test('no part of the script reads a name that a part after it declares', () => {
  const backwards = [];
  parts.forEach((part, k) => {
    const later = new Map(parts.slice(k + 1).flatMap((other) => other.names.map((name) => [name, other.name])));
    for (const node of part.body) {
      for (const name of freeNames(node)) if (later.has(name)) backwards.push(`${part.name} reads ${name} of ${later.get(name)}`);
    }
  });
  expect(parts.length).toBeGreaterThan(20);
  expect(backwards).toEqual([]);
});

test('the names reached inside the page are listed, declared and nothing else', async ({ page }) => {
  // The browser's own globals, at the page's address (some are there in a secure context alone) but
  // in a document of the launcher's own, where the page's script has not run.
  await page.goto('/not-the-page');
  const blank = new Set(await page.evaluate(() => {
    const names = [];
    for (let o = window; o; o = Object.getPrototypeOf(o)) names.push(...Object.getOwnPropertyNames(o));
    return names;
  }));
  const reached = namesReached();
  const unknown = [...reached].filter(([name]) => !pageNames.has(name) && !blank.has(name) && !INJECTED.includes(name))
    .map(([name, files]) => `${name} (${[...files].join(', ')})`);
  expect(unknown, 'names read inside the page that neither the page nor the browser has').toEqual([]);
  const listed = listedNames();
  expect(listed.length).toBeGreaterThan(0);
  expect([...reached.keys()].filter((name) => pageNames.has(name)).sort()).toEqual([...listed].sort());

  await page.goto('/');
  const missing = await page.evaluate((names) => names.filter((name) => {
    try {
      return (0, eval)(`typeof ${name}`) === 'undefined';
    } catch {
      return true;
    }
  }), listed);
  expect(missing, 'listed names the running page does not have').toEqual([]);
});
