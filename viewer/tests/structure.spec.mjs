// The page's script as its developers keep it: parts that talk one way, and one list of the names
// that tests and benchmarks reach inside the page, which can drift neither from the page nor from
// the code that reaches them.
import * as acorn from 'acorn';
import { test, expect } from './support/fixtures.mjs';
import { pageScript, pageParts, freeNames, namesReached } from './support/page-source.mjs';
import { pageChannels, reaches, CHANGES } from './support/page-channels.mjs';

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

// The script is one scope: a function declared again by a later part would replace the first for
// every caller, the first part's own too.
test('every name the script declares at its top is declared once', () => {
  const seen = new Map();
  const twice = [];
  for (const part of parts) {
    for (const name of part.names) {
      if (seen.has(name)) twice.push(`${name}: ${seen.get(name)} and ${part.name}`);
      seen.set(name, part.name);
    }
  }
  expect(seen.size).toBeGreaterThan(500);
  expect(twice).toEqual([]);
});

// Names are read as JavaScript resolves them, scope by scope: a local of one function or block
// hides nothing outside it.
test('a name is free where no scope around it declares it', () => {
  const cases = [
    ['function a() { { const later = 1; } return later(); }', ['later']],
    ['function a(later) { return later; } function b() { return later; }', ['later']],
    ['function a() { const f = (later) => later; for (const later of []) f(later); return later; }', ['later']],
    ['function a() { try { x(); } catch (later) { return later; } return later; }', ['later', 'x']],
    ['function a() { switch (1) { case 1: { const later = 2; } } later = 3; }', ['later']],
    ['function a() { if (1) { var later = 1; } return later + a.later + { later: 1 }.later; }', []],
    ['function a() { function later() {} return later; }', []],
  ];
  for (const [source, free] of cases) {
    const { body } = acorn.parse(source, { ecmaVersion: 'latest' });
    expect([...new Set(body.flatMap((node) => [...freeNames(node)]))].sort(), source).toEqual(free);
  }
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

// The document's answers that the channels need: for every element with an id, the ids of the
// elements around it, and for each selector the script gives closest(), whether the element
// matches it and whether an element around it does.
function documentFacts(selectors) {
  const around = {};
  const closest = {};
  for (const element of document.querySelectorAll('[id]')) {
    around[element.id] = [];
    for (let up = element.parentElement; up; up = up.parentElement) if (up.id) around[element.id].push(up.id);
    closest[element.id] = Object.fromEntries(selectors.map((s) => [s, [element.matches(s), Boolean(element.parentElement?.closest(s))]]));
  }
  return { around, closest };
}

// The channels of a script that go against its order: news heard by a part not after every part
// that announces it (or never announced), and events fired, or controls set, by a part where a
// later part hears them. `facts` are the document's answers (documentFacts).
function backwardChannels(script, channels, { around, closest }) {
  const parts = pageParts(script);
  const contains = (outer, inner) => Boolean(around[inner]?.includes(outer));
  const { news, heard, fired, set } = channels.read({
    contains,
    // An element the document does not hold may have anything around it.
    closest: (id, selector) => {
      const [self, above] = closest[id]?.[selector] ?? [true, true];
      return { self, above };
    },
  });
  const name = (k) => parts[k].name;
  const code = (node) => script.text.slice(node.start, node.end).split('\n')[0].slice(0, 80);
  const found = new Set();
  for (const { part, names } of news.heard) {
    for (const event of names) {
      const by = news.announced.filter((a) => a.names.includes(event) || a.names.includes('any'));
      if (event === 'any') found.add(`${name(part)} listens to news named by no constant`);
      else if (!by.length) found.add(`${name(part)} listens to ${event}, which no part announces`);
      for (const a of by) if (a.part >= part) found.add(`${name(a.part)} announces ${event}, which ${name(part)} listens to`);
    }
  }
  for (const h of heard) {
    for (const f of fired) {
      const heardType = f.type === 'any' || h.types.includes(f.type) || h.types.includes('any');
      if (h.part > f.part && heardType && reaches(f.on, h.on, f.bubbles, contains)) {
        found.add(`${name(f.part)} fires ${f.type}: ${code(f.node)}; ${name(h.part)} hears it: ${code(h.node)}`);
      }
    }
    for (const s of set) {
      const hearsChange = h.types.some((type) => type === 'any' || CHANGES.includes(type));
      if (h.part > s.part && hearsChange && reaches(s.on, h.on, false, contains)) {
        found.add(`${name(s.part)} sets ${s.property}: ${code(s.node)}; ${name(h.part)} hears that control: ${code(h.node)}`);
      }
    }
  }
  return [...found];
}

// A script of parts as the assembly joins them, each part's source under its file's marker.
function scriptOf(files) {
  const text = Object.entries(files).map(([file, source]) => `/******** Begin file script/${file} ********/\n${source}\n`).join('');
  const comments = [];
  return { text, tree: acorn.parse(text, { ecmaVersion: 'latest', onComment: comments }), comments };
}

// The check sees what goes backwards through the news and the document, and only that.
test('channels against the order are found: news, events fired, controls set', () => {
  const helpers = `function el(id) { return document.getElementById(id); }
    const news = new EventTarget();
    function announce(name) { news.dispatchEvent(new CustomEvent(name)); }
    function listen(name, hear) { news.addEventListener(name, hear); }
    const SAID = 'said';`;
  // The document: #x and #list inside #form.
  const facts = { around: { x: ['form'], list: ['form'], form: [] }, closest: { list: { li: [false, false] }, x: { li: [false, false] } } };
  const cases = [
    ['news heard after its announcement', { 'a.js': 'announce(SAID);', 'b.js': 'listen(SAID, () => {});' }, []],
    ['news heard before its announcement', { 'a.js': 'listen(SAID, () => {});', 'b.js': 'announce(SAID);' },
      ['script/b announces said, which script/a listens to']],
    ['news no part announces', { 'a.js': 'for (const n of [SAID]) listen(n, () => {});' }, ['script/a listens to said, which no part announces']],
    ['an event fired at a control a later part hears', { 'a.js': "el('x').dispatchEvent(new Event('change'));",
      'b.js': "el('x').addEventListener('change', () => {});" },
    ["script/a fires change: el('x').dispatchEvent(new Event('change')); script/b hears it: el('x').addEventListener('change', () => {})"]],
    ['an event fired at a control an earlier part hears', { 'a.js': "el('x').addEventListener('change', () => {});",
      'b.js': "el('x').dispatchEvent(new Event('change'));" }, []],
    ['a click that bubbles to a later listener around it', { 'a.js': "const box = el('x'); box.click();",
      'b.js': "el('form').addEventListener('click', () => {});" },
    ["script/a fires click: box.click(); script/b hears it: el('form').addEventListener('click', () => {})"]],
    ['a focus moved within a list, followed from its listener', { 'a.js': `function move(event) { const item = event.target.closest('li');
      item.nextElementSibling.querySelector('button').focus(); }
      el('list').addEventListener('keydown', move);`, 'b.js': "el('x').addEventListener('focusin', () => {});" }, []],
    ['a focus moved to an element the syntax loses', { 'a.js': 'function move(button) { button.focus(); }',
      'b.js': "el('x').addEventListener('focusin', () => {});" },
    ["script/a fires focusin: button.focus(); script/b hears it: el('x').addEventListener('focusin', () => {})"]],
    ['a control set that a later part hears', { 'a.js': "function show(d) { el('x').value = d; }",
      'b.js': "for (const id of ['x']) el(id).addEventListener('input', () => {});" },
    ["script/a sets value: el('x').value = d; script/b hears that control: el(id).addEventListener('input', () => {})"]],
    ['a link of its own clicked', { 'a.js': "function save() { const link = document.createElement('a'); link.click(); }",
      'b.js': "el('form').addEventListener('click', () => {});" }, []],
  ];
  for (const [what, files, found] of cases) {
    const script = scriptOf({ 'helpers.js': helpers, ...files });
    const channels = pageChannels(script, pageParts(script));
    expect(backwardChannels(script, channels, facts), what).toEqual(found);
  }
});

test('every news is announced by a part before those that listen to it, and no part reaches a later one through the document', async ({ page }) => {
  await page.goto('/');
  const channels = pageChannels(script, parts);
  const facts = await page.evaluate(documentFacts, channels.selectors());
  expect(Object.keys(facts.around).length).toBeGreaterThan(50);
  expect(backwardChannels(script, channels, facts)).toEqual([]);
});

// The names a DedicatedWorkerGlobalScope gives a classic worker's script, from a real worker.
async function workerGlobals() {
  const source = 'const names = [];\n'
    + 'for (let o = self; o; o = Object.getPrototypeOf(o)) names.push(...Object.getOwnPropertyNames(o));\n'
    + 'postMessage(names);';
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url);
  const names = await new Promise((done) => { worker.onmessage = ({ data }) => done(data); });
  worker.terminate();
  URL.revokeObjectURL(url);
  return names;
}

// Each worker's script is made of the functions and constants its source function lists
// (draftingSource(), inflatingSource(), archiveInflatingSource(), deflatingSource()): a name
// missing from the list would make the worker throw, and the page do the work on its own thread.
test('the workers\' lists are closed: each listed function reads only what is listed or a worker has', async ({ page }) => {
  const declared = new Map(parts.flatMap((part) => part.body).flatMap((node) => (node.type === 'FunctionDeclaration'
    ? [[node.id.name, node]] : node.type === 'VariableDeclaration' ? node.declarations.map((d) => [d.id.name, d]) : [])));
  await page.goto('/not-the-page');
  const globals = new Set(await page.evaluate(workerGlobals));
  expect(globals).toContain('postMessage');
  for (const [sourceName, own] of [['draftingSource', 'draftInWorker'], ['inflatingSource', 'inflateInWorker'],
    ['archiveInflatingSource', 'inflateArchiveInWorker'], ['deflatingSource', 'deflateInWorker']]) {
    const source = declared.get(sourceName);
    const listOf = (name) => source.body.body.flatMap((s) => s.declarations ?? []).find((d) => d.id.name === name)?.init;
    const constants = listOf('constants')?.properties.map((p) => p.key.name) ?? [];
    const functions = listOf('functions').elements.map((e) => e.name);
    expect(functions, sourceName).toContain(own);

    const listed = new Set([...constants, ...functions]);
    const faults = [];
    for (const name of functions) {
      const fn = declared.get(name);
      if (fn?.type !== 'FunctionDeclaration') faults.push(`${name} is not a function of the page`);
      else for (const free of freeNames(fn)) if (!listed.has(free) && !globals.has(free)) faults.push(`${name} reads ${free}`);
    }
    // A constant crosses as JSON text: it must be written in literals that JSON keeps.
    const literal = (node) => (node.type === 'Literal' && !node.regex) || (node.type === 'ArrayExpression' && node.elements.every(literal))
      || (node.type === 'ObjectExpression' && node.properties.every((p) => p.type === 'Property' && !p.computed && literal(p.value)))
      || (node.type === 'UnaryExpression' && node.operator === '-' && literal(node.argument));
    for (const name of constants) if (!declared.get(name)?.init || !literal(declared.get(name).init)) faults.push(`${name} is no constant JSON keeps`);
    expect(faults, sourceName).toEqual([]);
  }
});
