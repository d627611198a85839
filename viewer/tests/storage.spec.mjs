// The "기록 보관" block of the settings tab and the request to keep the site's
// storage. The browser's storage manager is wrapped so every call is recorded;
// its answers are the browser's own, except the usage (which depends on the
// profile) and, where a case says so, persisted().
import { test, expect, seoul } from './support/fixtures.mjs';
import { imported, importFailed, beginning, storedSpan, NOTHING_STORED, spaceUsed, SPACE_UNKNOWN, PROTECTION } from '../../toolkit/page-texts.mjs';
import { storeDays } from './support/view.mjs';
import { zip } from '../../toolkit/zip.mjs';
import { archiveEntries, dates, dayPoints } from '../../toolkit/days.mjs';

const USAGE = 12_345_678;  // 11.77 MiB

// Before the page runs: records each call; `answers` replaces a method's answer
// (the text 'fail' makes it reject).
function wrapStorage(answers) {
  window.__storageCalls = [];
  for (const name of ['persist', 'persisted', 'estimate']) {
    const original = StorageManager.prototype[name];
    StorageManager.prototype[name] = function () {
      window.__storageCalls.push(name);
      if (!(name in answers)) return original.call(this);
      return answers[name] === 'fail' ? Promise.reject(new TypeError('storage unavailable')) : Promise.resolve(answers[name]);
    };
  }
}
const storageCalls = (page, name) => page.evaluate((n) => window.__storageCalls.filter((c) => c === n), name);

async function open(page, answers = {}) {
  await page.addInitScript(wrapStorage, { estimate: { usage: USAGE, quota: 1e10 }, ...answers });
  await page.goto('/');
}

const block = (page) => ['#archive-days', '#archive-usage', '#archive-protection'].map((id) => page.locator(id));

const days = (list) => list.map((date) => ({ date, points: dayPoints(date, { count: 3 }) }));
const cases = [
  { title: 'three days, not protected (the browser\'s own answer)', stored: days(['2024-03-08', '2024-03-10', '2024-02-29']),
    answers: {}, lines: [storedSpan(3, '2024-02-29', '2024-03-10'), spaceUsed('11.8 MB'), PROTECTION.no] },
  { title: 'one day, protected', stored: days(['2024-03-09']),
    answers: { persisted: true }, lines: [storedSpan(1, '2024-03-09', '2024-03-09'), spaceUsed('11.8 MB'), PROTECTION.yes] },
  { title: 'nothing stored, no answer on usage or protection', stored: [],
    answers: { persisted: 'fail', estimate: 'fail' }, lines: [NOTHING_STORED, SPACE_UNKNOWN, PROTECTION.unknown] },
];
for (const { title, stored, answers, lines } of cases) {
  test(`the block shows what the store and the browser answer: ${title}`, async ({ page }) => {
    await open(page, answers);
    await storeDays(page, stored);
    await page.locator('#settings').click();
    await expect(page.getByRole('heading', { name: '기록 보관' })).toBeVisible();
    for (const [i, line] of block(page).entries()) await expect(line).toHaveText(lines[i]);
    await expect(page.getByRole('button', { name: '전체 기록 백업' })).toBeVisible();
  });
}

test('persist() is asked once per page load, after the first import that saved days; the block follows each showing', async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await open(page);
  const [daysLine] = block(page);
  await page.locator('#settings').click();
  await expect(daysLine).toHaveText(NOTHING_STORED);

  await page.locator('#zip').setInputFiles({ name: 'bad.zip', mimeType: 'application/zip', buffer: Buffer.from('nope') });
  await expect(page.locator('#status')).toHaveText(beginning(importFailed('')));
  expect(await storageCalls(page, 'persist')).toEqual([]);

  const archive = async (first, n) => zip(await archiveEntries(dates(first, n), { count: 5 }));
  await page.locator('#zip').setInputFiles({ name: 'a.zip', mimeType: 'application/zip', buffer: await archive('2024-03-08', 2) });
  await expect(page.locator('#status')).toHaveText(imported(2));
  expect(await storageCalls(page, 'persist')).toEqual(['persist']);
  await page.locator('#settings').click();
  await expect(daysLine).toHaveText(storedSpan(2, '2024-03-08', '2024-03-09'));

  await page.locator('#zip').setInputFiles({ name: 'b.zip', mimeType: 'application/zip', buffer: await archive('2024-03-10', 1) });
  await expect(page.locator('#status')).toHaveText(imported(1));
  await page.locator('#settings').click();
  await expect(daysLine).toHaveText(storedSpan(3, '2024-03-08', '2024-03-10'));
  expect(await storageCalls(page, 'persist')).toEqual(['persist']);

  // A new page load asks again, once, at its own first import.
  await page.reload();
  await page.locator('#zip').setInputFiles({ name: 'c.zip', mimeType: 'application/zip', buffer: await archive('2024-03-11', 1) });
  await expect(page.locator('#status')).toHaveText(imported(1));
  expect(await storageCalls(page, 'persist')).toEqual(['persist']);
});

test('phone mode has no block and asks the storage manager nothing', async ({ page, phone }) => {
  await page.addInitScript(wrapStorage, {});
  await phone.open({ days: {} });
  await page.locator('#settings').click();
  await expect(page.locator('#settings-pane')).toBeVisible();
  await expect(page.locator('#archive-block')).toBeHidden();
  await expect(page.locator('#status')).toHaveText('');
  expect(await page.evaluate(() => window.__storageCalls)).toEqual([]);
});
