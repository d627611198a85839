// The store of an earlier version opened by this page: every day kept as it was, the search
// index built in the background (and resumed after a reload midway), and other tabs that hold
// the store open while it is upgraded, or open a newer one.
import { test, expect, seoul } from './support/fixtures.mjs';
import { countLine, STORE_HELD, STORE_TAKEN, INDEX_BUILT, lookupFailed, foundIn } from '../../toolkit/page-texts.mjs';
import { storeDays, storedDays, beforePage, countStored } from './support/view.mjs';
import { V1 } from '../../toolkit/day-store.mjs';
import { dates, dayPoints } from '../../toolkit/days.mjs';

const TODAY = '2024-05-01';
const building = /^검색 색인을 만드는 중입니다 · (\d+)\/(\d+)일$/;

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(seoul(TODAY, '12:00:00'));
});

// Every status text the page shows, across reloads; the first time the index has made progress
// the page is reloaded once, in the middle of its work.
function watchStatus({ reloadMidway }) {
  const seen = JSON.parse(sessionStorage.getItem('seen') ?? '[]');
  const note = (text) => {
    if (seen.at(-1) === text) return;
    seen.push(text);
    sessionStorage.setItem('seen', JSON.stringify(seen));
    const progress = /^검색 색인을 만드는 중입니다 · ([1-9]\d*)\//.exec(text);
    if (reloadMidway && progress && !sessionStorage.getItem('reloaded')) {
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
  const list = dates('2022-01-01', 600).map((date) => ({ date, points: dayPoints(date, { count: 30, seed: 5 }) }));
  await beforePage(page, () => storeDays(page, list, V1));
  await page.addInitScript(watchStatus, { reloadMidway: true });
  await page.reload();
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT, { timeout: 30_000 });

  // The reload came after some days were indexed, and the next opening went on from there.
  const seen = await page.evaluate(() => JSON.parse(sessionStorage.getItem('seen')));
  const progress = (texts) => texts.map((text) => building.exec(text)).filter(Boolean).map((m) => [Number(m[1]), Number(m[2])]);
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
