// Phone-mode polls that bring the shown day again with points added at the end:
// only the new rows are made, and the page ends exactly as a full showing of
// the same day would leave it; any other change to the day is shown in full.
import { test, expect, seoul, TODAY, poll } from './support/fixtures.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import { tableRows, countLine } from '../../toolkit/page-texts.mjs';
import { showDate, tableText, selectedRows, timeButton, scrollToRow, scrollTable, recordChanges } from './support/view.mjs';

// n points a minute apart from 09:00, each with its own addresses.
const day = (n, from = 0) => Array.from({ length: n }, (_, k) => {
  const i = from + k;
  return { ms: seoul(TODAY, '09:00:00') + i * 60_000, lat: 37.5 + i / 10_000, lon: 127 + (i % 7) / 10_000,
    region: `지역 ${i}`, road: `도로 ${i}`, lot: `지번 ${i}` };
});

// Everything the day view shows, as text, and which row is selected.
async function shown(page) {
  const texts = await page.evaluate(() => Object.fromEntries(['count', 'summary', 'stays', 'detail']
    .map((id) => [id, document.getElementById(id).innerText])));
  return { ...texts, table: await tableText(page), selected: await selectedRows(page) };
}

// Marks the rows now in the table (how many), and says later which of them are still there.
const markRows = (page) => page.locator('#rows tr').evaluateAll((rows) => rows.map((r) => { r.kept = true; }).length);
const keptRows = (page) => page.locator('#rows tr').evaluateAll((rows) => rows.filter((r) => r.kept).length);

test('polls adding one point, then several, add only their rows and keep selection, detail and scroll', async ({ page, phone }) => {
  await phone.openDay(day(60));
  await scrollToRow(page, 30);
  await timeButton(page, 30).click();
  await scrollTable(page, 700);
  const marked = await markRows(page);
  const announced = await recordChanges(page, ['detail']);
  for (const total of [61, 66]) {
    await phone.set({ days: { [TODAY]: day(total) } });
    await poll(page);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, total));
    expect(await keptRows(page)).toBe(marked);
  }
  expect(await selectedRows(page)).toEqual([30]);
  expect(await announced.seen()).toEqual([]);
  expect(await page.locator('.scroll').evaluate((box) => box.scrollTop)).toBe(700);
  const grown = await shown(page);
  expect(grown.table.at(-1)).toEqual(['10:05:00', '지역 65', '도로 65', '지번 65']);

  // The same day shown in full, with the same point selected, looks the same.
  await showDate(page, '2024-03-01');
  await showDate(page, TODAY);
  await scrollToRow(page, 30);
  await timeButton(page, 30).click();
  expect(await keptRows(page)).toBe(0);
  expect(await shown(page)).toEqual(grown);
});

const changes = [
  ['an earlier point\'s address', (points) => { points[3].road = '새 도로'; }],
  ['an earlier point\'s time', (points) => { points[3].ms += 1000; }],
  // Nothing a user sees: the same point with its keys in another order.
  ['the way the host writes an earlier point', (points) => { points[3] = { road: points[3].road, ...points[3] }; }],
];
for (const [name, change] of changes) {
  test(`a poll that changes ${name}, and adds a point, shows the day in full`, async ({ page, phone }) => {
    await phone.openDay(day(10));
    await timeButton(page, 5).click();
    await markRows(page);
    const next = day(11);
    change(next);
    await phone.set({ days: { [TODAY]: next } });
    await poll(page);
    await expect(page.locator('#rows tr')).toHaveCount(11);
    expect(await keptRows(page)).toBe(0);
    expect(await tableText(page)).toEqual(tableRows(next));
    expect(await selectedRows(page)).toEqual([5]);
  });
}

test('another date whose points begin with the shown day\'s is shown in full, from its first point', async ({ page, phone }) => {
  await phone.openDay(day(5), { days: { '2024-03-10': day(8) } });
  await timeButton(page, 3).click();
  await markRows(page);
  await showDate(page, '2024-03-10');
  await expect(page.locator('#rows tr')).toHaveCount(8);
  expect(await keptRows(page)).toBe(0);
  expect(await selectedRows(page)).toEqual([0]);
});

test('on the map, added points extend the route and the fit follows the new count', async ({ page, phone }) => {
  const naver = await naverFake(page);
  await phone.openDay(day(4), { options: { key: 'test-key' } });
  await expect.poll(() => naver.loaded(), { message: 'the map provider\'s script loaded' }).toBe(true);
  const at = (points) => points.map((p) => [p.lat, p.lon]);
  // One more point on the last run, then one after a pause of 10 minutes, then one more after it.
  const later = day(3, 14);
  const steps = [[...day(5)], [...day(5), later[0]], [...day(5), ...later.slice(0, 2)]];
  const runs = [[day(5)], [day(5)], [day(5), later.slice(0, 2)]];
  for (const [i, points] of steps.entries()) {
    await phone.set({ days: { [TODAY]: points } });
    await poll(page);
    await expect(page.locator('#rows tr')).toHaveCount(points.length);
    expect((await naver.live()).paths.map((p) => p.path)).toEqual(runs[i].map(at));
    expect((await naver.calls('fitBounds')).at(-1)[1]).toEqual(at(points));
  }
  expect(await naver.calls('fitBounds')).toHaveLength(4);
});
