// The day's story: the summary line beside the count and the stays under the
// route, on days of known geometry (0.001 degree of latitude along a meridian
// is 111.195 m).
import { test, expect, seoul, TODAY, poll } from './support/fixtures.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import { expectSelected, recordChanges } from './support/view.mjs';
import { countLine, NO_STAYS, summaryLine, stayLine } from '../../toolkit/page-texts.mjs';

const minute = 60_000;
const at = (time) => seoul(TODAY, time);
// A point `north` thousandths of a degree north of 37.5, 127.
const place = (ms, north = 0, texts = {}) => ({ ms, lat: 37.5 + north / 1000, lon: 127, region: '역삼동', road: '강남대로 396', lot: '역삼동 858', ...texts });
// n points a minute apart, from `start`, walking `step` thousandths of a degree north each minute.
const walk = (start, n, step = 1, from = 0) => Array.from({ length: n }, (_, i) => place(start + i * minute, from + i * step));

const days = [
  { name: 'a straight walk of 11 points', points: walk(at('09:00:00'), 11),
    summary: summaryLine('09:00', '09:10', '1.1', 0), stays: [NO_STAYS] },
  { name: 'the same walk with a pause of 7 minutes', points: [...walk(at('09:00:00'), 6), ...walk(at('09:12:00'), 5, 1, 6)],
    summary: summaryLine('09:00', '09:16', '1.0', 1), stays: [NO_STAYS] },
  { name: 'the same walk with a pause of exactly 6 minutes', points: [...walk(at('09:00:00'), 6), ...walk(at('09:11:00'), 5, 1, 6)],
    summary: summaryLine('09:00', '09:15', '1.1', 0), stays: [NO_STAYS] },
  // Back and forth 50 m for 15 minutes: 15 times 50 m, then 172 m on.
  { name: 'a stay of 15 minutes within 50 m', points: [
    ...Array.from({ length: 16 }, (_, i) => place(at('10:00:00') + i * minute, (i % 2) * 0.45)), place(at('10:16:00'), 2)],
    summary: summaryLine('10:00', '10:16', '0.9', 0), stays: [stayLine('10:00', '10:15', 15, '강남대로 396')] },
  { name: 'a stay cut in two by an excursion of 120 m', points: [...walk(at('10:00:00'), 11, 0), place(at('10:11:00'), 1.0792),
    ...walk(at('10:12:00'), 13, 0)],
    summary: summaryLine('10:00', '10:24', '0.2', 0), stays: [stayLine('10:00', '10:10', 10, '강남대로 396'), stayLine('10:12', '10:24', 12, '강남대로 396')] },
  { name: 'a run of 9 minutes 59 seconds', points: [place(at('11:00:00')), place(at('11:05:00'), 0.4), place(at('11:09:59'), 0.8), place(at('11:15:00'), 5)],
    summary: summaryLine('11:00', '11:15', '0.6', 0), stays: [NO_STAYS] },
  { name: 'places falling back from road to lot to region', points: [
    place(at('12:00:00'), 0, { road: '도로' }), place(at('12:10:00'), 0, { road: '도로' }),
    place(at('12:11:00'), 10, { road: '', lot: '지번' }), place(at('12:21:00'), 10),
    place(at('12:22:00'), 20, { road: '', lot: '', region: '<b>지역</b>' }), place(at('12:40:30'), 20)],
    summary: summaryLine('12:00', '12:40', '2.2', 3),
    stays: [stayLine('12:00', '12:10', 10, '도로'), stayLine('12:11', '12:21', 10, '지번'), stayLine('12:22', '12:40', 18, '<b>지역</b>')] },
  { name: 'one point at midnight', points: [place(at('00:00:00'))],
    summary: summaryLine('00:00', '00:00', '0.0', 0), stays: [NO_STAYS] },
];

const stayTexts = (page) => page.locator('#stays li').allTextContents();

for (const { name, points, summary, stays } of days) {
  test(`${name}: ${summary}`, async ({ page, phone }) => {
    await phone.openDay(points);
    await expect(page.locator('#summary')).toHaveText(summary);
    expect(await stayTexts(page)).toEqual(stays);
    await expect(page.locator('#stays b')).toHaveCount(0);
    const buttons = page.getByRole('list', { name: '머문 곳' }).getByRole('button');
    await expect(buttons).toHaveCount(stays[0] === NO_STAYS ? 0 : stays.length);
  });
}

test('a day without points hides the summary and has no stays', async ({ page, phone }) => {
  await phone.openDay(walk(at('09:00:00'), 3));
  await page.locator('#date').fill('2024-03-01');
  await expect(page.locator('#summary')).toBeHidden();
  expect(await stayTexts(page)).toEqual([NO_STAYS]);
});

test('choosing a stay selects its first point and pans the map to it', async ({ page, phone }) => {
  const naver = await naverFake(page);
  const day = days.find((d) => d.name.startsWith('a stay cut in two')).points;
  await phone.openDay(day, { options: { key: 'test-key' } });
  await expect.poll(() => naver.loaded(), { message: 'the map provider\'s script loaded' }).toBe(true);
  await page.locator('#excel').click();
  await page.locator('#route').click();
  await page.getByRole('button', { name: /^10:12–10:24/ }).click();
  await expectSelected(page, 12);
  expect((await naver.calls('panTo')).at(-1)).toEqual(['panTo', [day[12].lat, day[12].lon]]);
});

test('a poll that adds points tells the story again; one that adds none leaves it', async ({ page, phone }) => {
  const day = walk(at('10:00:00'), 10, 0);
  await phone.openDay(day);
  await expect(page.locator('#summary')).toHaveText(summaryLine('10:00', '10:09', '0.0', 0));
  expect(await stayTexts(page)).toEqual([NO_STAYS]);
  const changes = await recordChanges(page, ['summary', 'stays']);
  await poll(page);
  expect(await changes.seen()).toEqual([]);
  await phone.set({ days: { [TODAY]: [...day, place(at('10:10:00'))] } });
  await poll(page);
  await expect(page.locator('#summary')).toHaveText(summaryLine('10:00', '10:10', '0.0', 0));
  expect(await stayTexts(page)).toEqual([stayLine('10:00', '10:10', 10, '강남대로 396')]);
});

test('polls adding a few points at a time tell the same story as the whole day would', async ({ page, phone }) => {
  // Walking, then 16 minutes within 45 m, then walking on; a pause of 7 minutes in the stay.
  const day = [...walk(at('08:00:00'), 5), ...Array.from({ length: 16 }, (_, i) => place(at('08:05:00') + (i + (i > 9 ? 7 : 0)) * minute, 4 + (i % 3) * 0.2)),
    ...walk(at('08:29:00'), 9, 1, 5)];
  await phone.openDay(day.slice(0, 3));
  for (let count = 6; count <= day.length; count += 3) {
    await phone.set({ days: { [TODAY]: day.slice(0, count) } });
    await poll(page);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, count));
    const told = [await page.locator('#summary').textContent(), await stayTexts(page)];
    await page.locator('#date').fill('2024-03-01');
    await page.locator('#date').fill(TODAY);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, count));
    expect([await page.locator('#summary').textContent(), await stayTexts(page)], `${count} points`).toEqual(told);
  }
  expect(await stayTexts(page)).toEqual([stayLine('08:04', '08:27', 23, '강남대로 396')]);
});
