// The import as a user does it: a file chosen through #zip, the status line,
// the date field and tab afterwards, and what the page's database holds.
import { writeFileSync } from 'node:fs';
import { test, expect, seoul, point } from './support/fixtures.mjs';
import { IMPORTING, imported, importFailed, lookupFailed, STORE_NEWER, countLine, MESSAGES as M, noWorkbook, beginning, UNKNOWN_KIND } from '../../toolkit/page-texts.mjs';
import { storedDays, storeDays, beforePage, recordChanges, showDate } from './support/view.mjs';
import { V1, lookInStore } from '../../toolkit/day-store.mjs';
import { zip } from '../../toolkit/zip.mjs';
import { archiveEntries, dates, dayPoints, routeFile, routeName, bookName, XLSX } from '../../toolkit/days.mjs';

// The chooser is emptied (so the same file can be chosen again) once the import has returned,
// which may come just after its message.
const chooserEmptied = (page, message) => expect.poll(() => page.evaluate(() => document.getElementById('zip').files.length), { message }).toBe(0);

// What the status line has shown since the page started, each text once in a row.
let status;
const statusLog = async () => (await status.seen()).map((c) => c.text).filter((t, i, all) => t !== all[i - 1]);

function write(name, bytes) {
  const path = test.info().outputPath(name);
  writeFileSync(path, bytes);
  return path;
}

// Entries of hand-made days: { date: [time of the last point, workbook text] }.
function entriesOf(days) {
  return Object.entries(days).flatMap(([date, [last, text]]) => {
    const points = [point(date, '08:00:00'), point(date, last, { lat: 37.5636, lon: 126.9869, road: '서울특별시 중구 명동길 74' })];
    return [{ name: routeName(date), data: routeFile(date, points) }, { name: bookName(date), data: text }];
  });
}
const archiveOf = (days) => zip(entriesOf(days));

async function choose(page, path) {
  await page.locator('#zip').setInputFiles(path);
}

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
  status = await recordChanges(page, ['status']);
});

test('imports a generated archive: status, newest date, route tab, table and store', async ({ page }) => {
  const list = ['2024-03-08', '2024-03-10', '2024-03-09'];
  const entries = await archiveEntries(list, { count: 25, seed: 3 });
  const path = write('days.zip', zip(entries));
  await page.locator('#settings').click();
  await choose(page, path);

  await expect(page.locator('#status')).toHaveText(imported(3));
  expect(await statusLog()).toEqual([IMPORTING, imported(3)]);
  await expect(page.locator('#date')).toHaveValue('2024-03-10');
  await expect(page.locator('#map-pane')).toBeVisible();
  await expect(page.locator('#settings-pane')).toBeHidden();
  await expect(page.getByRole('button', { name: '날짜별 지도' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-10', 25));
  await expect(page.locator('#rows tr')).toHaveCount(25);
  await chooserEmptied(page);

  const records = await storedDays(page);
  expect(records.map((r) => r.date)).toEqual(['2024-03-08', '2024-03-09', '2024-03-10']);
  for (const r of records) {
    expect(r.points).toBe(JSON.stringify(dayPoints(r.date, { count: 25, seed: 3 })));
    expect(r.workbook.type).toBe(XLSX);
    expect(r.workbook.size).toBe(entries.find((e) => e.name === bookName(r.date)).data.length);
  }
});

test('a progress bar beside the status line advances while an import runs and goes when it ends', async ({ page }) => {
  // What the bar showed, each time it changed: its value, or 'hidden'.
  const changes = await recordChanges(page, ['import-progress']);
  const shown = async () => (await changes.seen()).map((c) => (c.hidden ? 'hidden' : c.value));
  const bar = page.getByRole('progressbar', { name: '가져오기 진행' });
  await expect(bar).toBeHidden();
  // Long enough for the bar to move a few times: it moves at most five times a second, since
  // each change is a frame to render. A fast computer imports this archive in a fifth of a
  // second, so the page runs at a quarter of its speed while it does.
  const good = zip(await archiveEntries(dates('2024-03-01', 30), { count: 1500, seed: 5 }));
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await choose(page, write('thirty.zip', good));
  await expect(page.locator('#status')).toHaveText(imported(30), { timeout: 20_000 });
  await devtools.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await expect(bar).toBeHidden();
  const seen = await shown();
  const values = seen.filter((v) => v !== 'hidden');
  expect(seen.at(-1)).toBe('hidden');
  expect(values[0]).toBe(0);
  expect(values.length).toBeGreaterThan(1);
  expect(values).toEqual([...values].sort((a, b) => a - b));
  expect(values.at(-1)).toBeGreaterThan(0);

  await changes.clear();
  await choose(page, write('broken.zip', good.subarray(0, good.length - 1)));
  await expect(page.locator('#status')).toHaveText(importFailed(M.file));
  await expect(bar).toBeHidden();
  expect((await shown())[0]).toBe(0);
});

// The count line groups digits (the day view's tests show it); the import's message does not, which
// only an archive of 1,000 days or more can show.
test('an archive of 1,000 days is reported as "1000일", without digit grouping', async ({ page }) => {
  test.setTimeout(60_000);
  const list = dates('2021-01-01', 1000);
  const entries = list.flatMap((date) => [
    { name: routeName(date), data: routeFile(date, dayPoints(date, { count: 1 })), store: true },
    { name: bookName(date), data: 'x', store: true },
  ]);
  await choose(page, write('thousand.zip', zip(entries)));
  await expect(page.locator('#status')).toHaveText(imported(1000), { timeout: 30_000 });
  await expect(page.locator('#date')).toHaveValue(list.at(-1));
  expect((await storedDays(page)).length).toBe(1000);
});

test('a failed import changes nothing but the status line', async ({ page }) => {
  const good = write('good.zip', archiveOf({ '2024-03-09': ['18:00:00', 'A9'], '2024-03-10': ['12:00:00', 'A10'] }));
  await choose(page, good);
  await expect(page.locator('#status')).toHaveText(imported(2));
  await page.locator('#date').fill('2024-03-09');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-09', 2));
  const before = await storedDays(page);

  const newer = entriesOf({ '2024-03-11': ['20:00:00', 'B11'], '2024-03-09': ['23:00:00', 'B9'] });
  const broken = [
    ['not a ZIP, nor any file the page reads', Buffer.from('hello'), UNKNOWN_KIND],
    ['valid days, then an entry of an unknown method', zip([...newer, { name: 'excel/Wayloom_2024-03-12.xlsx', data: 'x', method: 12 }]),
      M.method],
    ['valid days, then a route file that is not JSON', zip([...newer, { name: 'routes/2024-03-12.json', data: '{' }]), null],
    ['a route file without its workbook', zip([{ name: 'routes/2024-03-11.json', data: routeFile('2024-03-11', dayPoints('2024-03-11', { count: 3 })) }]),
      noWorkbook('2024-03-11')],
  ];
  for (const [title, bytes, message] of broken) {
    await choose(page, write(`${title}.zip`, bytes));
    await expect(page.locator('#status'), title).toHaveText(message ? importFailed(message) : beginning(importFailed('')));
    expect(await storedDays(page), title).toEqual(before);
    await expect(page.locator('#date'), title).toHaveValue('2024-03-09');
    await expect(page.locator('#count'), title).toHaveText(countLine('2024-03-09', 2));
    await chooserEmptied(page, title);
  }
});

test('an older archive after a newer one: the later-ending record wins, each with its own workbook', async ({ page }) => {
  const newer = write('newer.zip', archiveOf({ '2024-03-09': ['18:00:00', 'new 9'], '2024-03-10': ['12:00:00', 'new 10'] }));
  const older = write('older.zip', archiveOf({
    '2024-03-08': ['10:00:00', 'old 8'], '2024-03-09': ['18:00:00', 'old 9'], '2024-03-10': ['11:59:59', 'old 10'],
  }));
  await choose(page, newer);
  await expect(page.locator('#status')).toHaveText(imported(2));
  await choose(page, older);
  await expect(page.locator('#status')).toHaveText(imported(3));
  expect(await statusLog()).toEqual([IMPORTING, imported(2), IMPORTING, imported(3)]);

  const records = await storedDays(page);
  expect(records.map((r) => [r.date, r.workbook.text, JSON.parse(r.points).at(-1).ms])).toEqual([
    ['2024-03-08', 'old 8', seoul('2024-03-08', '10:00:00')],
    ['2024-03-09', 'old 9', seoul('2024-03-09', '18:00:00')], // equal ends: the import replaces
    ['2024-03-10', 'new 10', seoul('2024-03-10', '12:00:00')], // kept from before
  ]);
  // The newest date of the archive is shown, though its record was kept from before.
  await expect(page.locator('#date')).toHaveValue('2024-03-10');
  await expect(page.locator('#rows tr').last()).toContainText('12:00:00');
});

test('the same archive twice, and the same file chosen twice, import twice to the same records', async ({ page }) => {
  const path = write('same.zip', zip(await archiveEntries(['2024-03-09', '2024-03-10'], { count: 12, seed: 9 })));
  await choose(page, path);
  await expect(page.locator('#status')).toHaveText(imported(2));
  const first = await storedDays(page);
  await choose(page, path);
  await expect.poll(() => statusLog()).toEqual([IMPORTING, imported(2), IMPORTING, imported(2)]);
  expect(await storedDays(page)).toEqual(first);
  await chooserEmptied(page);
});

test('an import writes again no day whose very record is stored, but every day that differs, if only in its workbook', async ({ page }) => {
  const days = { '2024-03-09': ['18:00:00', 'book 9'], '2024-03-10': ['12:00:00', 'book 10'] };
  const first = write('first.zip', archiveOf(days));
  await choose(page, first);
  await expect(page.locator('#status')).toHaveText(imported(2));
  // The days each import puts into the store, as the store hears them.
  await page.evaluate(() => {
    window.written = [];
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, ...rest) {
      if (this.name === 'days') window.written.push(value.date);
      return put.call(this, value, ...rest);
    };
  });
  await choose(page, first);
  await expect.poll(() => statusLog()).toEqual([IMPORTING, imported(2), IMPORTING, imported(2)]);
  expect(await page.evaluate(() => window.written)).toEqual([]);

  await choose(page, write('edited.zip', archiveOf({ ...days, '2024-03-10': ['12:00:00', 'book 10, edited'] })));
  await expect.poll(() => statusLog()).toEqual([IMPORTING, imported(2), IMPORTING, imported(2), IMPORTING, imported(2)]);
  expect(await page.evaluate(() => window.written)).toEqual(['2024-03-10']);
  expect((await storedDays(page)).map((r) => r.workbook.text)).toEqual(['book 9', 'book 10, edited']);
});

// A day of the phone's stored unchanged is known by its entries' deflated bytes (with their method
// and declared size): it is neither inflated nor parsed again. Any other day is read and checked
// whole, so a changed day still fails on its own fault, and so does a day whose bytes are the
// stored ones but whose declared size is not; a day taken into the bin is not known.
test('a re-imported archive: days stored unchanged are known by their bytes; a changed day is checked whole, a broken one refused', async ({ page }) => {
  const days = { '2024-03-09': ['18:00:00', 'book 9'], '2024-03-10': ['12:00:00', 'book 10'], '2024-03-11': ['09:00:00', 'book 11'] };
  const entries = entriesOf(days);
  const first = write('first.zip', zip(entries));
  await choose(page, first);
  await expect(page.locator('#status')).toHaveText(imported(3));
  // Every inflating stream made is counted, on the page and in its workers (their scripts begin
  // with the same count), each told over one channel.
  await page.evaluate(() => {
    const count = '{ const Native = DecompressionStream; const told = new BroadcastChannel("inflated");\n'
      + 'self.DecompressionStream = class extends Native { constructor(...format) { super(...format); told.postMessage(1); } }; }\n';
    window.inflated = 0;
    new BroadcastChannel('inflated').onmessage = () => { window.inflated += 1; };
    new Function(count)();
    const native = URL.createObjectURL;
    URL.createObjectURL = (blob) => native(blob.type === 'text/javascript' ? new Blob([count, blob], { type: blob.type }) : blob);
  });
  const reimport = async (name, bytes, says) => {
    await page.evaluate(() => { window.inflated = 0; });
    await choose(page, write(name, bytes));
    await expect(page.locator('#status'), name).toHaveText(says);
  };
  const inflated = (title) => expect.poll(() => page.evaluate(() => window.inflated), { message: `entries inflated: ${title}` });
  await reimport('again.zip', zip(entries), imported(3));
  await inflated('again').toBe(0);

  const changed = entriesOf({ ...days, '2024-03-10': ['13:00:00', 'book 10, later'] });
  await reimport('changed.zip', zip(changed), imported(3));
  await inflated('changed').toBe(2);
  const stored = await storedDays(page);
  expect(stored.map((r) => r.workbook.text)).toEqual(['book 9', 'book 10, later', 'book 11']);

  const broken = [
    ['a changed day whose route is not sound', entriesOf({ ...days, '2024-03-11': ['09:00:00', 'book 11'] })
      .map((e) => (e.name === routeName('2024-03-11') ? { ...e, data: e.data.replace(/"lat":[\d.]+/, '"lat":999') } : e)), M.route],
    ['a day of the stored bytes declared a byte short', changed.map((e) => (e.name === routeName('2024-03-09')
      ? { ...e, size: Buffer.byteLength(e.data) - 1 } : e)), M.length],
    ['a stored day without its workbook', changed.filter((e) => e.name !== bookName('2024-03-10')), noWorkbook('2024-03-10')],
  ];
  for (const [title, list, message] of broken) {
    await reimport(`${title}.zip`, zip(list), importFailed(message));
    expect(await storedDays(page), title).toEqual(stored);
  }

  await page.evaluate(() => binDays(['2024-03-09']));
  await reimport('restoring.zip', zip(changed), imported(3));
  await inflated('restoring').toBe(2);
  expect((await storedDays(page)).map((r) => r.date)).toEqual(['2024-03-09', '2024-03-10', '2024-03-11']);
});

// A database's version, and each of its stores with how many records it holds.
function storeOutline(page, name) {
  return lookInStore(page, { name, keys: true }, (read) => [read.version, ...Object.entries(read.records).map(([store, keys]) => [store, keys.length])]);
}

test('a store of a newer version than the page knows fails every import at its save, after the archive\'s own verdict, and every refresh', async ({ page }) => {
  // A database at a version no page reaches refuses the page's own version for good.
  const openError = STORE_NEWER;
  let newer;
  await beforePage(page, async () => {
    await page.evaluate((name) => new Promise((resolve, reject) => {
      const up = indexedDB.open(name, Number.MAX_SAFE_INTEGER);
      up.onsuccess = () => { up.result.close(); resolve(); };
      up.onerror = () => reject(up.error);
    }), V1.name);
    newer = await storeOutline(page, V1.name);
  });
  // The start-up refresh of today's date is the first to fail.
  await expect(page.locator('#status')).toHaveText(lookupFailed(openError));
  status = await recordChanges(page, ['status']);

  const good = write('good.zip', archiveOf({ '2024-03-09': ['18:00:00', 'A9'] }));
  await choose(page, good);
  await expect(page.locator('#status')).toHaveText(importFailed(openError));
  await choose(page, write('bad.zip', Buffer.from('nope')));
  await expect(page.locator('#status')).toHaveText(importFailed(UNKNOWN_KIND));
  await choose(page, good);
  await expect(page.locator('#status')).toHaveText(importFailed(openError));
  await showDate(page, '2024-03-09');
  await expect.poll(() => statusLog()).toEqual([IMPORTING, importFailed(openError), IMPORTING, importFailed(UNKNOWN_KIND),
    IMPORTING, importFailed(openError), lookupFailed(openError)]);
  // The newer store is left exactly as it was: its version, its stores, and what they hold.
  expect(await storeOutline(page, V1.name)).toEqual(newer);
});

// The drafts travel as JSON text, as the page's own comparison of two drafts reads them.
test('the drafting worker shapes each day so that with its addresses it is the page\'s own draft, and answers null for what it cannot shape', async ({ page }) => {
  const files = dates('2024-03-08', 3).map((date) => routeFile(date, dayPoints(date, { count: 600, seed: 7 })));
  const drafted = await page.evaluate(async (texts) => {
    startDrafting();
    try {
      const days = texts.map((text) => JSON.parse(text));
      const shapes = await Promise.all([...days, { date: '2024-03-11', points: [] }].map((day) => shapeInWorker(day)));
      const unread = shapes.pop();
      const elsewhere = shapes.map((shape, k) => shape && addressDraft(shape, days[k].points));
      const here = days.map((file) => draftDigest(file.date, file.points));
      return JSON.stringify({ elsewhere: [...elsewhere, unread], here });
    } finally {
      stopDrafting();
    }
  }, files);
  const { elsewhere, here } = JSON.parse(drafted);
  expect(elsewhere.pop(), 'the worker\'s answer for a day of no points').toBeNull();
  expect(elsewhere.map((draft) => draft?.date), 'the days the worker drafted').toEqual(['2024-03-08', '2024-03-09', '2024-03-10']);
  expect(elsewhere, 'the worker\'s drafts against the page\'s').toEqual(here);
});

test('the drafting worker reads stored days itself and drafts them as the page itself does', async ({ page }) => {
  const days = dates('2024-03-08', 3).map((date) => ({ date, points: dayPoints(date, { count: 600, seed: 8 }) }));
  await storeDays(page, days);
  const drafted = await page.evaluate(async (wanted) => {
    startDrafting();
    try {
      // A date with no stored day is left out, as the page's own reading leaves it out.
      const [elsewhere, here] = [await draftStored(wanted), await draftDays(await getByDate(DAYS, wanted, isDayRecord))];
      return JSON.stringify({ elsewhere, here });
    } finally {
      stopDrafting();
    }
  }, [...days.map((d) => d.date), '2024-03-20']);
  const { elsewhere, here } = JSON.parse(drafted);
  expect(elsewhere?.map((draft) => draft.date), 'the days the worker read and drafted').toEqual(days.map((d) => d.date));
  expect(elsewhere, 'the worker\'s drafts against the page\'s').toEqual(here);
});
