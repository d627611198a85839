// The store of an earlier version opened by this page: every day kept as it was, with what the
// second version knew of it (digests, places, the bin), the search index of a first-version store
// built in the background (and resumed after a reload midway), and other tabs that hold the store
// open while it is upgraded, or open a newer one.
import { test, expect, seoul } from './support/fixtures.mjs';
import {
  countLine, STORE_HELD, STORE_TAKEN, INDEX_BUILT, NO_RECORDS, lookupFailed, foundIn, moved, restored, INDEXING, beginning,
  visitsLine, visitDay,
} from '../../toolkit/page-texts.mjs';
import { execFileSync } from 'node:child_process';
import { storeDays, storedDays, beforePage, countStored, importDays } from './support/view.mjs';
import { V1 } from '../../toolkit/day-store.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';
import { gpxTrackText } from '../../toolkit/elsewhere-files.mjs';
import { dates, dayPoints } from '../../toolkit/days.mjs';

const TODAY = '2024-05-01';

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(seoul(TODAY, '12:00:00'));
});

// Every status text the page shows, across reloads; the first time the index has made progress,
// short of its end, the page is reloaded once, in the middle of its work.
function watchStatus({ reloadMidway }) {
  const seen = JSON.parse(sessionStorage.getItem('seen') ?? '[]');
  const note = (text) => {
    if (seen.at(-1) === text) return;
    seen.push(text);
    sessionStorage.setItem('seen', JSON.stringify(seen));
    const progress = /^검색 색인을 만드는 중입니다 · ([1-9]\d*)\/(\d+)일$/.exec(text);
    if (reloadMidway && progress && Number(progress[1]) < Number(progress[2]) && !sessionStorage.getItem('reloaded')) {
      sessionStorage.setItem('reloaded', text);
      seen.push('reload');
      sessionStorage.setItem('seen', JSON.stringify(seen));
      location.reload();
    }
  };
  new MutationObserver(() => {
    const status = document.getElementById('status');
    if (status) note(status.textContent);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

test('a first-version store keeps every day, becomes searchable, and its index goes on after a reload midway', async ({ page }) => {
  test.setTimeout(60_000);  // its index holds every day's digest and its cells of spots
  const list = dates('2022-01-01', 600).map((date) => ({ date, points: dayPoints(date, { count: 30, seed: 5 }) }));
  await beforePage(page, () => storeDays(page, list, V1));
  await page.addInitScript(watchStatus, { reloadMidway: true });
  await page.reload();
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT, { timeout: 30_000 });

  // The reload came after some days were indexed, and the next opening went on from there.
  const seen = await page.evaluate(() => JSON.parse(sessionStorage.getItem('seen')));
  const progress = (texts) => texts.map((text) => INDEXING.exec(text)).filter(Boolean).map((m) => [Number(m[1]), Number(m[2])]);
  const before = progress(seen.slice(0, seen.indexOf('reload')));
  const after = progress(seen.slice(seen.indexOf('reload') + 1));
  const reloadedAt = before.at(-1)[0];
  const totals = [...before, ...after].map(([, total]) => total);
  expect(totals, 'the days to index, as each progress line counted them').toEqual(totals.map(() => 600));
  expect(reloadedAt).toBeGreaterThan(0);
  expect(after[0][0]).toBeGreaterThanOrEqual(reloadedAt);
  expect(after[0][0]).toBeLessThan(600);
  expect(seen.at(-1)).toBe(INDEX_BUILT);
  expect(await countStored(page, 'digests')).toBe(600);

  // Every day exactly as it was written.
  const stored = await storedDays(page);
  expect(stored.map((r) => r.date)).toEqual(list.map((d) => d.date));
  for (const [k, record] of stored.entries()) {
    expect(record.points, record.date).toBe(JSON.stringify(list[k].points));
    expect(record.workbook.text).toBe(list[k].date);
  }

  const withRoad = list.filter((d) => d.points.some((p) => p.road.includes('세종대로'))).length;
  await page.getByRole('searchbox', { name: '기록 검색' }).fill('세종대로');
  await expect(page.locator('#results-count')).toHaveText(foundIn(withRoad));
});

test('another tab: an upgrade it holds up says so and goes on; a newer store opened elsewhere makes this tab let go', async ({ page, context }) => {
  const today = [{ date: TODAY, points: dayPoints(TODAY, { count: 12 }) }];
  // A tab of the first version, holding the store open and never letting go by itself.
  const old = await context.newPage();
  await old.goto('/elsewhere');
  await storeDays(old, today, V1);
  await old.evaluate((v1) => new Promise((resolve, reject) => {
    const open = indexedDB.open(v1.name, v1.version);
    open.onsuccess = () => { window.__db = open.result; resolve(); };
    open.onerror = () => reject(open.error);
  }), V1);
  await page.goto('/');
  await expect(page.locator('#status')).toHaveText(STORE_HELD);
  await old.evaluate(() => window.__db.close());
  await expect(page.locator('#count')).toHaveText(countLine(TODAY, 12));
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);

  const newer = await old.evaluate((name) => new Promise((resolve, reject) => {
    const open = indexedDB.open(name, 1000);
    open.onsuccess = () => { open.result.close(); resolve('opened'); };
    open.onblocked = () => resolve('blocked');
    open.onerror = () => reject(open.error);
  }), V1.name);
  expect(newer).toBe('opened');
  await expect(page.locator('#status')).toHaveText(STORE_TAKEN);
  await page.locator('#date').fill('2024-04-30');
  await expect(page.locator('#status')).toHaveText(lookupFailed(STORE_TAKEN));
});

// The releases whose store had the shape before the last two changes, as they are in this
// repository's history (the last commits whose page was one file).
const SECOND_VERSION = '997bbee';
const THIRD_VERSION = '69a1c66^';

// The page of a release from the repository's history, served in place of this one.
async function servePrevious(page, commit) {
  let previous;
  try {
    previous = execFileSync('git', ['show', `${commit}:viewer/index.html`], { encoding: 'utf8' });
  } catch (error) {
    throw new Error(`this test serves an earlier version's page from the repository's history (${commit}): ${error.message}`);
  }
  await page.route(ADDRESS, (route) => route.fulfill({ body: previous, contentType: 'text/html; charset=utf-8' }));
}

// The shown day moved into the bin, as its owner does it.
async function binShownDay(page) {
  await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '지우기' }).click();
  await expect(page.locator('#status')).toHaveText(moved(1));
}

// How many records the stores beside the days hold, by store.
async function countBeside(page) {
  return Object.fromEntries(await Promise.all(['digests', 'outlines', 'places', 'bin', 'hidden']
    .map(async (name) => [name, await countStored(page, name)])));
}

test('a store the second version wrote (days, digests, places, the bin) keeps every day and all it knew', async ({ page }) => {
  await servePrevious(page, SECOND_VERSION);
  await page.goto('/');
  const list = dates('2024-04-01', 3);
  const days = Object.fromEntries(list.map((date) => [date, dayPoints(date, { count: 40, seed: 9 })]));
  await importDays(page, days, 'second.zip');
  await binShownDay(page);
  const before = await storedDays(page);
  const counted = () => countBeside(page);
  const known = await counted();
  expect(known).toMatchObject({ digests: 2, outlines: 2, bin: 1, hidden: 1 });

  await page.unroute(ADDRESS);
  await page.reload();
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  expect(await storedDays(page)).toEqual(before);
  expect(await counted()).toEqual(known);
  expect(await countStored(page, 'staged')).toBe(0);
  // The newest day went into the bin; the two others are found by the place of their first point.
  const place = days[list[0]][0].road;
  const found = list.slice(0, 2).filter((date) => days[date].some((p) => p.road === place)).length;
  await page.getByRole('searchbox', { name: '기록 검색' }).fill(place);
  await expect(page.locator('#results-count')).toHaveText(foundIn(found));
  await page.getByRole('button', { name: '지도 설정' }).click();
  await page.getByRole('button', { name: '모두 되살리기' }).click();
  await expect(page.locator('#status')).toHaveText(restored(1));
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await page.locator('#date').fill(list[2]);
  await expect(page.locator('#count')).toHaveText(countLine(list[2], 40));
});

// Days at a spot: the even days of 900 pass by it, the odd ones stay 2 km north.
const SPOT = { lat: 37.5443, lon: 127.0374 };
function spotDays(list) {
  return list.map((date, k) => ({ date, points: Array.from({ length: 30 }, (_, i) => ({
    ms: seoul(date, '09:00:00') + i * 60000, lat: SPOT.lat + (k % 2 ? 0.02 : 0) + i * 0.000002, lon: SPOT.lon,
    region: `지역 ${k}`, road: `도로 ${k}`, lot: `지번 ${i}` })) }));
}

test('a store the third version wrote keeps every day and all it knew; its spots are found once their cells are built, on after a reload midway', async ({ page }) => {
  test.setTimeout(120_000);
  const list = spotDays(dates('2021-01-01', 900));
  await servePrevious(page, THIRD_VERSION);
  await beforePage(page, () => storeDays(page, list, V1));
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT, { timeout: 60_000 });
  // One day in the bin (its record hidden among the days), one from elsewhere.
  await page.locator('#date').fill(list[4].date);
  await binShownDay(page);
  const track = [0, 1].map((i) => ({ ...SPOT, ms: seoul('2024-01-01', '07:00:00') + i * 300000 }));
  await page.locator('#zip').setInputFiles({ name: 'walk.gpx', mimeType: 'application/gpx+xml', buffer: Buffer.from(gpxTrackText([track])) });
  await expect(page.locator('#status')).toHaveText('GPX 파일에서 1일의 기록을 가져왔습니다.');
  const before = await storedDays(page);
  const counted = () => countBeside(page);
  const known = await counted();
  expect(known).toMatchObject({ digests: 900, outlines: 900, bin: 1, hidden: 1 });

  await page.unroute(ADDRESS);
  await page.addInitScript(watchStatus, { reloadMidway: true });
  await page.reload();
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT, { timeout: 60_000 });
  // Reloaded once some cells were built; the next opening went on from there.
  const seen = await page.evaluate(() => JSON.parse(sessionStorage.getItem('seen')));
  const done = (texts) => texts.map((text) => INDEXING.exec(text)).filter(Boolean).map((m) => Number(m[1]));
  const reloadedAt = done(seen.slice(0, seen.indexOf('reload'))).at(-1);
  const after = done(seen.slice(seen.indexOf('reload') + 1));
  expect(reloadedAt).toBeGreaterThan(0);
  expect(after[0]).toBeGreaterThanOrEqual(reloadedAt);
  expect(after[0]).toBeLessThan(901);
  expect(seen.at(-1)).toBe(INDEX_BUILT);
  expect(await storedDays(page)).toEqual(before);
  expect(await counted()).toEqual(known);
  expect(await page.evaluate(async () => (await spottedDates()).length)).toBe(901);

  // The even days and the day from elsewhere, but the one in the bin.
  await page.locator('#date').fill(list[0].date);
  await page.locator('#rows tr').first().getByRole('button').click();
  await page.locator('#detail').getByRole('button', { name: '이곳에 있었던 날' }).click();
  await expect(page.locator('#visits-count')).toHaveText(beginning(visitsLine(100, 450, '')));
  // The first days are listed with the first line, the others a frame later.
  await expect(page.locator('#visit-days button')).toHaveCount(450);
  const shown = await page.locator('#visit-days button').allTextContents();
  expect(shown.map((text) => text.slice(0, 10))).toEqual(['2024-01-01', ...list.filter((_, k) => k % 2 === 0 && k !== 4).map((d) => d.date).reverse()]);
  expect(shown[0]).toBe(visitDay('2024-01-01', '07:00', '07:05', '5분'));
});
