// The backup as a user makes it: "전체 기록 백업" in the settings tab, every
// archive it downloads checked by unzip and Python's zipfile, then imported
// into a fresh browser profile, which must end up with the same days.
import { readFileSync, statSync } from 'node:fs';
import { test, expect, seoul } from './support/fixtures.mjs';
import {
  imported, backedUp, fromGpx, countLine, SOURCES, backupFailed, NOTHING_TO_BACK_UP, beginning, namedItem,
} from '../../toolkit/page-texts.mjs';
import { tool, collectDownloads } from './support/tools.mjs';
import { makeWorkers, realWorkers } from './support/workers.mjs';
import { zip } from '../../toolkit/zip.mjs';
import { CURRENT, writeDays } from '../../toolkit/day-store.mjs';
import { storedDays } from './support/view.mjs';
import { archiveEntries, dates, dayPoints, routeFile, routeName, bookName, XLSX } from '../../toolkit/days.mjs';
import { gpxTrackText } from '../../toolkit/elsewhere-files.mjs';

const MiB = 1024 * 1024;
const backupName = (first, last) => `Wayloom_backup_${first}_${last}.zip`;

// Makes the backup through the button, expecting `days` in `files` archives; saves each
// archive. The status line may change before the browser reports the last download, and a
// large archive may be reported after a smaller one started later: they are taken by name.
async function backUp(page, days, files) {
  const downloads = collectDownloads(page);
  await page.locator('#settings').click();
  await page.getByRole('button', { name: '전체 기록 백업' }).click();
  await expect(page.locator('#status')).toHaveText(backedUp(days, files), { timeout: 60_000 });
  await expect.poll(() => downloads.length).toBe(files);
  downloads.sort((a, b) => a.suggestedFilename().localeCompare(b.suggestedFilename()));
  const paths = [];
  for (const download of downloads) {
    const path = test.info().outputPath(download.suggestedFilename());
    await download.saveAs(path);
    paths.push(path);
  }
  return { names: downloads.map((d) => d.suggestedFilename()), paths };
}

// Entries of an archive as Python's zipfile lists them: name, method, flags, sizes.
function listing(path) {
  const script = 'import json,sys,zipfile\n'
    + 'print(json.dumps([[i.filename, i.compress_type, i.flag_bits, i.file_size, i.compress_size]'
    + ' for i in zipfile.ZipFile(sys.argv[1]).infolist()]))';
  return JSON.parse(tool('python3', ['-c', script, path]));
}

function readEntry(path, name) {
  return tool('python3', ['-c', 'import sys,zipfile\nsys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())', path, name]);
}

// The checks every backup archive must pass, with real tools: both testers, the
// phone's layout with deflated UTF-8-flagged entries, and the import's limits.
function checkArchive(path) {
  tool('unzip', ['-t', path]);
  tool('python3', ['-m', 'zipfile', '-t', path]);
  const entries = listing(path);
  for (const [name, method, flags] of entries) {
    expect(name).toMatch(/^(routes\/\d{4}-\d{2}-\d{2}\.json|excel\/Wayloom_\d{4}-\d{2}-\d{2}\.xlsx|imported\/\d{4}-\d{2}-\d{2}\.json|named-places\.json)$/);
    expect([method, flags & 0x0808]).toEqual([8, 0x0800]);
  }
  expect(statSync(path).size).toBeLessThanOrEqual(50 * MiB);
  expect(entries.reduce((sum, e) => sum + e[3], 0)).toBeLessThanOrEqual(96 * MiB);
  return entries.map((e) => e[0]);
}

// The page in a fresh profile: an empty store, as after clearing the site's data.
async function freshPage(context) {
  const page = await context.newPage();
  await page.goto('/');
  return page;
}

// Imports each archive in turn; days[i]: how many days the i-th one holds.
async function importEach(page, paths, days) {
  for (const [i, path] of paths.entries()) {
    await page.locator('#zip').setInputFiles(path);
    await expect(page.locator('#status'), path).toHaveText(imported(days[i]), { timeout: 60_000 });
  }
}

test('an imported archive backs up to one archive that a fresh profile imports to the same days', async ({ page, freshContext }) => {
  test.setTimeout(90_000);
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
  const list = dates('2024-03-08', 4);
  const entries = await archiveEntries(list, { count: 30, seed: 5 });
  await page.locator('#zip').setInputFiles({ name: 'days.zip', mimeType: 'application/zip', buffer: zip(entries) });
  await expect(page.locator('#status')).toHaveText(imported(4));
  const before = await storedDays(page);

  const { names, paths } = await backUp(page, 4, 1);
  expect(names).toEqual([backupName(list[0], list[3])]);
  expect(checkArchive(paths[0])).toEqual(list.flatMap((date) => [routeName(date), bookName(date)]));
  for (const date of list) {
    expect(readEntry(paths[0], routeName(date))).toBe(routeFile(date, dayPoints(date, { count: 30, seed: 5 })));
  }
  // Deflated by a worker or, where none can be made, by the page: the very same archive.
  await makeWorkers(page, 'none');
  const { paths: onPage } = await backUp(page, 4, 1);
  await realWorkers(page);
  expect(readFileSync(onPage[0]).equals(readFileSync(paths[0])), 'the archive deflated on the page').toBe(true);

  const fresh = await freshPage(freshContext);
  await importEach(fresh, paths, [4]);
  expect(await storedDays(fresh)).toEqual(before);
  expect(before.map((d) => d.workbook.type)).toEqual(list.map(() => XLSX));
});

test('days from elsewhere back up with their points, borrowed addresses and sources, and come back whole', async ({ page, freshContext }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
  const phoneDay = dayPoints('2024-03-08', { count: 20, seed: 5 });
  await page.locator('#zip').setInputFiles({ name: 'days.zip', mimeType: 'application/zip',
    buffer: zip([{ name: routeName('2024-03-08'), data: routeFile('2024-03-08', phoneDay) }, { name: bookName('2024-03-08'), data: 'book' }]) });
  await expect(page.locator('#status')).toHaveText(imported(1));
  // A track near the phone's first point (its address borrowed) and one far from it.
  const near = { lat: phoneDay[0].lat + 0.00005, lon: phoneDay[0].lon, ms: seoul('2024-03-09', '09:00:00') };
  const far = { lat: 35.1, lon: 129.0, ms: seoul('2024-03-10', '09:00:00') };
  await page.locator('#zip').setInputFiles({ name: 'walk.gpx', mimeType: 'application/gpx+xml', buffer: Buffer.from(gpxTrackText([[near, far]])) });
  await expect(page.locator('#status')).toHaveText(fromGpx(2));
  const before = await storedDays(page);
  const borrowed = await page.evaluate(async () => (await getDays(['2024-03-09']))[0].points[0]);
  expect(borrowed).toMatchObject({ road: phoneDay[0].road, near: 6 });

  const { paths } = await backUp(page, 3, 1);
  expect(checkArchive(paths[0])).toEqual([routeName('2024-03-08'), bookName('2024-03-08'),
    'imported/2024-03-09.json', 'imported/2024-03-10.json']);
  const fresh = await freshPage(freshContext);
  await importEach(fresh, paths, [3]);
  expect(await storedDays(fresh)).toEqual(before);
  await fresh.locator('#date').fill('2024-03-09');
  await expect(fresh.locator('#count')).toHaveText(countLine('2024-03-09', 1) + SOURCES.gpx);
});

test('the named places go into the backup, as text, and come back with it where no place has their name', async ({ page, freshContext }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
  const list = dates('2024-03-08', 2);
  await page.locator('#zip').setInputFiles({ name: 'days.zip', mimeType: 'application/zip', buffer: zip(await archiveEntries(list, { count: 10, seed: 5 })) });
  await expect(page.locator('#status')).toHaveText(imported(2));
  const named = [{ name: '<i>집</i> & "마당"', lat: 37.5444, lon: 127.0374, radius: 250 }, { name: '회사', lat: 37.5663, lon: 126.9779, radius: 50 }];
  await page.evaluate((places) => addNamedPlaces(places), named);

  const { paths } = await backUp(page, 2, 1);
  expect(checkArchive(paths[0])).toEqual(['named-places.json', ...list.flatMap((date) => [routeName(date), bookName(date)])]);
  expect(JSON.parse(readEntry(paths[0], 'named-places.json'))).toEqual({ version: 1, places: named });
  const fresh = await freshPage(freshContext);
  await fresh.evaluate(() => addNamedPlaces([{ name: '회사', lat: 35.1, lon: 129.0, radius: 100 }]));
  await fresh.locator('#zip').setInputFiles(paths[0]);
  await expect(fresh.locator('#status')).toHaveText(imported(2) + ' 장소 1곳을 추가했습니다.');
  const back = await fresh.evaluate(() => readNamedPlaces());
  expect(back.map(({ name, lat, lon, radius }) => ({ name, lat, lon, radius }))).toEqual([{ name: '회사', lat: 35.1, lon: 129.0, radius: 100 }, named[0]]);
  await fresh.locator('#settings').click();
  await expect(fresh.getByRole('list', { name: '내 장소' }).getByRole('listitem').nth(1)).toHaveText(beginning(namedItem('<i>집</i> & "마당"', 250)));
});

// Days of small routes and 15 MiB workbooks, written straight into the store.
// Zeros deflate to almost nothing, so seven such days meet the limit on inflated
// bytes (96 MiB) first; random bytes do not shrink, so four meet the file limit (50 MiB).
const splits = [
  { title: 'compressible workbooks split at the inflated limit', days: 7, random: false, files: [[0, 5], [6, 6]] },
  { title: 'incompressible workbooks split at the file size limit', days: 4, random: true, files: [[0, 2], [3, 3]] },
];
// In the page: each day stored on its own, so only one workbook is made at a time.
async function storeLargeDays({ shape, days, size, random, type }) {
  for (const { date, points } of days) {
    const workbook = new Uint8Array(size);
    for (let at = 0; random && at < size; at += 65536) crypto.getRandomValues(workbook.subarray(at, at + 65536));
    await window.writeDays({ shape, days: [{ date, points, workbook }], type });
  }
}

for (const { title, days, random, files } of splits) {
  test(`a store too large for one archive: ${title}, each archive imported back`, async ({ page, freshContext }) => {
    test.setTimeout(180_000);
    await page.goto('/');
    const list = dates('2024-02-27', days);
    await page.addScriptTag({ content: `window.writeDays = ${writeDays};` });
    const stored = list.map((date) => ({ date, points: dayPoints(date, { count: 20, seed: 2 }) }));
    await page.evaluate(storeLargeDays, { shape: CURRENT, days: stored, size: 15 * MiB, random, type: XLSX });
    const before = await storedDays(page);

    const { names, paths } = await backUp(page, days, files.length);
    expect(names).toEqual(files.map(([first, last]) => backupName(list[first], list[last])));
    paths.forEach((path, i) => {
      const [first, last] = files[i];
      expect(checkArchive(path)).toEqual(list.slice(first, last + 1).flatMap((date) => [routeName(date), bookName(date)]));
    });

    const fresh = await freshPage(freshContext);
    await importEach(fresh, paths, files.map(([first, last]) => last - first + 1));
    expect(await storedDays(fresh)).toEqual(before);
    });
}

test('with nothing stored the backup fails behind its own prefix and downloads nothing', async ({ page }) => {
  await page.goto('/');
  const downloads = collectDownloads(page);
  await page.locator('#settings').click();
  await page.getByRole('button', { name: '전체 기록 백업' }).click();
  await expect(page.locator('#status')).toHaveText(backupFailed(NOTHING_TO_BACK_UP));
  await expect(page.getByRole('button', { name: '전체 기록 백업' })).toBeEnabled();
  expect(downloads).toEqual([]);
});
