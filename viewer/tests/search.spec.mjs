// The address search across every stored day: matching (case, width, composition, initial
// consonants, terms in different fields), the results and choosing one, the keyboard, and
// imports that replace a day or fail.
import { test, expect, seoul, point } from './support/fixtures.mjs';
import { importFailed, countLine, MESSAGES, foundIn, NOTHING_FOUND, resultLine } from '../../toolkit/page-texts.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import { selectedRows, archiveOf, importDays, storedPlaces } from './support/view.mjs';

const FOREST = { region: '서울특별시 성동구 성수동1가', road: '서울특별시 성동구 뚝섬로 273', lot: '성수동1가 685 Seoul Forest' };
const OFFICE = { region: '서울특별시 중구 태평로1가', road: '서울특별시 중구 세종대로 110', lot: '태평로1가 31' };
const MARKUP = { region: '서울특별시 <b>중구</b>', road: '', lot: '<img src=x onerror="window.__ran=1">' };

// Days of points at [time, place] pairs; every point one step east of the one before.
function day(date, rows) {
  return rows.map(([time, place], i) => point(date, time, { lon: 126.97 + i / 1000, ...place }));
}
const DAYS = {
  '2024-03-01': day('2024-03-01', [['08:00:00', OFFICE], ['09:10:00', FOREST], ['09:40:00', FOREST], ['18:00:00', OFFICE]]),
  // The same forest written in decomposed Hangul, as some phones store text.
  '2024-03-02': day('2024-03-02', [['07:00:00', { ...FOREST, road: FOREST.road.normalize('NFD') + ' 서울숲'.normalize('NFD') }],
    ['12:30:00', OFFICE]]),
  '2024-03-05': day('2024-03-05', [['10:00:00', MARKUP], ['10:05:00', OFFICE]]),
};

const box = (page) => page.getByRole('searchbox', { name: '기록 검색' });
const results = (page) => page.getByRole('region', { name: '검색 결과' });
const resultNames = (page) => results(page).getByRole('listitem').getByRole('button').allTextContents();

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
});

const forest1 = resultLine('2024-03-01', '09:10', '09:40', FOREST.road, 2);
const forest2 = resultLine('2024-03-02', '07:00', '07:00', DAYS['2024-03-02'][0].road, 1);
const office = (date, from, to, n) => resultLine(date, from, to, OFFICE.road, n);
const QUERIES = [
  { query: '뚝섬로', found: [forest2, forest1] },
  { query: '서울숲', found: [forest2], why: 'a decomposed address found by a composed word' },
  { query: '서울숲'.normalize('NFD'), found: [forest2], why: 'a decomposed query' },
  { query: 'ㅅㅇㅅ', found: [forest2], why: 'initials of consecutive syllables' },
  { query: 'ㅅㅈㄷㄹ', found: [office('2024-03-05', '10:05', '10:05', 1), office('2024-03-02', '12:30', '12:30', 1),
    office('2024-03-01', '08:00', '18:00', 2)] },
  { query: 'seoul FOREST', found: [forest2, forest1], why: 'Latin letters in any case' },
  { query: 'ＳＥＯＵＬ　２７３', found: [forest2, forest1], why: 'full-width letters, digits and space' },
  { query: '273', found: [forest2, forest1], why: 'digits' },
  { query: '성동구 685', found: [forest2, forest1], why: 'two terms in different fields' },
  { query: '뚝섬로 세종대로', found: [], why: 'two terms no one point holds' },
  { query: '<b>', found: [resultLine('2024-03-05', '10:00', '10:00', MARKUP.region, 1)], why: 'markup as text, the region for a missing road' },
  { query: '부산', found: [] },
];

test('a day holding the query whole comes before newer days holding its words apart; a named place before any day', async ({ page }) => {
  await importDays(page, {
    '2024-04-01': [point('2024-04-01', '08:00:00', OFFICE)],
    '2024-04-02': [point('2024-04-02', '09:00:00', { region: '서울특별시 중구 명동', road: '서울특별시 종로구 세종대로 1', lot: '명동2가 1' })],
    '2024-04-03': [point('2024-04-03', '10:00:00', FOREST)],
  });
  await page.evaluate(() => addNamedPlaces([{ name: '중구 세종대로 사무실', lat: 37.5663, lon: 126.9779, radius: 100 }]));
  await box(page).fill('중구 세종대로');
  await expect(results(page).locator('#results-count')).toHaveText(foundIn(2));
  expect(await resultNames(page)).toEqual(['중구 세종대로 사무실 · 장소', office('2024-04-01', '08:00', '08:00', 1),
    '2024-04-02 · 09:00–09:00 · 서울특별시 종로구 세종대로 1 · 1개 지점']);
});

test('finds the days whose points hold every term, newest first, however the text is written', async ({ page }) => {
  await importDays(page, DAYS);
  await expect(results(page)).toBeHidden();
  for (const { query, found, why } of QUERIES) {
    await box(page).fill(query);
    await expect(results(page).locator('#results-count'), why ?? query)
      .toHaveText(found.length ? foundIn(found.length) : NOTHING_FOUND);
    expect(await resultNames(page), why ?? query).toEqual(found);
  }
  expect(await page.evaluate(() => window.__ran)).toBeUndefined();
  await box(page).fill('');
  await expect(results(page)).toBeHidden();
});

test('the keyboard alone: typing, down to a result, choosing it, and Esc', async ({ page }) => {
  await page.evaluate(() => localStorage.setItem('wayloom-map-key', 'test-key'));
  const naver = await naverFake(page);
  await page.reload();
  await importDays(page, DAYS);
  await expect.poll(() => naver.loaded(), { message: 'the map provider\'s script loaded' }).toBe(true);
  await page.locator('#excel').click();
  await box(page).focus();
  await page.keyboard.type('세종대로');
  await expect(results(page).getByRole('button')).toHaveCount(3);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect(results(page).getByRole('button').nth(1)).toBeFocused();
  const panned = (await naver.calls('panTo')).length;
  await page.keyboard.press('Enter');
  // The day is shown as a date change shows it, then its first match is selected and panned to.
  await expect(page.locator('#date')).toHaveValue('2024-03-02');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-02', 2));
  await expect.poll(() => selectedRows(page)).toEqual([1]);
  await expect(page.locator('#route')).toHaveAttribute('aria-pressed', 'true');
  const point = DAYS['2024-03-02'][1];
  await expect.poll(async () => (await naver.calls('panTo')).slice(panned)).toEqual([['panTo', [point.lat, point.lon]]]);
  await expect(results(page).getByRole('button')).toHaveCount(3);  // the results stay
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await expect(box(page)).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(box(page)).toHaveValue('');
  await expect(results(page)).toBeHidden();
});

test('the results belong to the day: other tabs hide them, the query stays, coming back shows them', async ({ page }) => {
  await importDays(page, DAYS);
  await box(page).fill('뚝섬로');
  await expect(results(page).getByRole('button')).toHaveCount(2);
  for (const [tab, shows] of [['지도 설정', false], ['엑셀 조회', true], ['한눈에 보기', false], ['날짜별 지도', true]]) {
    await page.getByRole('button', { name: tab, exact: true }).click();
    if (shows) await expect(results(page).getByRole('button'), tab).toHaveText([/^2024-03-02 /, /^2024-03-01 /]);
    else await expect(results(page), tab).toBeHidden();
    await expect(box(page), tab).toHaveValue('뚝섬로');
  }
});

test('a day replaced by a later import is found by its new addresses only; a failed import adds nothing', async ({ page }) => {
  await importDays(page, DAYS);
  await box(page).fill('세종대로');
  await expect(results(page).getByRole('button')).toHaveCount(3);
  // The 1st again, ending later, now all at the forest.
  await importDays(page, { '2024-03-01': day('2024-03-01', [['08:00:00', FOREST], ['19:00:00', FOREST]]) }, 'later.zip');
  expect(await resultNames(page)).toEqual([office('2024-03-05', '10:05', '10:05', 1), office('2024-03-02', '12:30', '12:30', 1)]);
  await box(page).fill('뚝섬로');
  await expect(results(page).getByRole('button').last()).toHaveText(resultLine('2024-03-01', '08:00', '19:00', FOREST.road, 2));

  const broken = day('2024-04-01', [['08:00:00', { ...FOREST, road: '부산광역시 해운대로 1' }], ['07:00:00', FOREST]]);
  await page.locator('#zip').setInputFiles(archiveOf({ '2024-04-01': broken }, 'broken.zip'));
  await expect(page.locator('#status')).toHaveText(importFailed(MESSAGES.route));
  await box(page).fill('해운대로');
  await expect(results(page).locator('#results-count')).toHaveText(NOTHING_FOUND);
});

// A write's new numbers are known to the page before it completes: where it fails, they must go.
test('a write that fails after numbering its places leaves no number behind: the next import numbers and finds them', async ({ page }) => {
  await importDays(page, { '2024-03-01': day('2024-03-01', [['08:00:00', OFFICE]]) }, 'a.zip');
  const PARK = { region: '서울특별시 성동구 성수동1가', road: '서울특별시 성동구 뚝섬로 273 서울숲', lot: '성수동1가 678-1' };
  const failed = await page.evaluate((points) => writeDays((tx, places) => {
    places.number([draftDigest('2024-03-02', points).places], () => tx.abort());
  }).then(() => 'written', () => 'failed'), day('2024-03-02', [['08:00:00', PARK], ['09:00:00', FOREST]]));
  expect(failed).toBe('failed');
  await importDays(page, { '2024-03-03': day('2024-03-03', [['08:00:00', FOREST], ['09:00:00', PARK]]) }, 'b.zip');
  expect((await storedPlaces(page)).map(([, road]) => road)).toEqual([OFFICE.road, FOREST.road, PARK.road]);
  for (const [query, time, road] of [['서울숲', '09:00', PARK.road], ['Seoul Forest', '08:00', FOREST.road]]) {
    await box(page).fill(query);
    await expect(results(page).getByRole('button')).toHaveText([resultLine('2024-03-03', time, time, road, 1)]);
  }
});

// A place is told from another by its texts: a hash they share only makes them compared.
test('two addresses of one hash are two places, each found by its own lot', async ({ page }) => {
  const { region, road } = FOREST;
  const lots = await page.evaluate(([region, road]) => {
    const seen = new Map();
    for (let n = 0; ; n++) {
      const lot = '성수동1가 ' + String(n).padStart(7, '0') + '번지';
      const hash = addressHash(region, road, lot);
      if (seen.has(hash)) return [seen.get(hash), lot];
      seen.set(hash, lot);
    }
  }, [region, road]);
  await importDays(page, { '2024-03-01': day('2024-03-01', lots.map((lot, k) => [`0${8 + k}:00:00`, { region, road, lot }])) });
  expect((await storedPlaces(page)).map(([, , lot]) => lot)).toEqual(lots);
  for (const [k, lot] of lots.entries()) {
    await box(page).fill(lot.split(' ')[1]);
    await expect(results(page).getByRole('button')).toHaveText([resultLine('2024-03-01', `0${8 + k}:00`, `0${8 + k}:00`, road, 1)]);
  }
});

test('fifty days at a time, and more on asking', async ({ page }) => {
  const many = {};
  for (let d = 0; d < 60; d++) {
    const date = new Date(Date.UTC(2024, 0, 1 + d)).toISOString().slice(0, 10);
    many[date] = day(date, [['08:00:00', FOREST]]);
  }
  await importDays(page, many);
  await box(page).fill('성수동');
  await expect(results(page).locator('#results-count')).toHaveText(foundIn(60));
  await expect(results(page).getByRole('listitem')).toHaveCount(50);
  await expect(results(page).getByRole('listitem').first()).toHaveText(/^2024-02-29 /);
  await results(page).getByRole('button', { name: '더 보기' }).click();
  await expect(results(page).getByRole('listitem')).toHaveCount(60);
  await expect(results(page).getByRole('listitem').last()).toHaveText(/^2024-01-01 /);
  await expect(results(page).getByRole('button', { name: '더 보기' })).toBeHidden();
});

test('two tabs importing the same new place number it once, and each finds the other\'s days at once', async ({ page, context }) => {
  const other = await context.newPage();
  await other.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await other.goto('/');
  // Each tab has numbered places of its own before the other adds the same new one.
  await importDays(page, { '2024-03-01': day('2024-03-01', [['08:00:00', OFFICE]]) }, 'a.zip');
  await importDays(other, { '2024-03-02': day('2024-03-02', [['08:00:00', FOREST]]) }, 'b.zip');
  const PARK = { region: '서울특별시 성동구 성수동1가', road: '서울특별시 성동구 뚝섬로 273 서울숲', lot: '성수동1가 678-1' };
  await importDays(page, { '2024-03-03': day('2024-03-03', [['08:00:00', PARK]]) }, 'c.zip');
  await box(page).fill('서울숲');
  await expect(results(page).getByRole('button')).toHaveText([/^2024-03-03 /]);
  await importDays(other, { '2024-03-04': day('2024-03-04', [['08:00:00', PARK], ['09:00:00', OFFICE]]) }, 'd.zip');
  const roads = (await storedPlaces(page)).map(([, road]) => road).sort();
  expect(roads).toEqual([OFFICE.road, FOREST.road, PARK.road].sort());
  for (const tab of [page, other]) {
    await box(tab).fill('서울숲');
    await expect(results(tab).getByRole('button')).toHaveText([/^2024-03-04 /, /^2024-03-03 /]);
  }
});
