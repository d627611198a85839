// Names for places: "이름 붙이기" beside the days at a spot, the names it refuses, a name shown
// in the stays, the point's detail and first in the search (always as text), and "내 장소" in
// the settings, where a name is changed or taken away without taking any day.
import { test, expect, seoul } from './support/fixtures.mjs';
import { openWithStored, showDate, storedDays, countStored } from './support/view.mjs';
import { collectDownloads } from './support/tools.mjs';
import {
  INDEX_BUILT, SPOT_DAYS, visitsLine, stayLine, NAME_EMPTY, NAME_TAKEN, NAME_LONG, withinNamed, namedResult, namedItem, NO_NAMED,
} from '../../toolkit/page-texts.mjs';

const DATE = '2024-03-09';
const SPOT = { lat: 37.5444, lon: 127.0374 };
// A stay of 20 minutes at the spot, then a walk away from it.
const POINTS = Array.from({ length: 30 }, (_, i) => ({
  ms: seoul(DATE, '09:00:00') + i * 60000, lat: SPOT.lat + (i < 21 ? 0.00001 * i : 0.002 * (i - 20)), lon: SPOT.lon,
  region: '서울특별시 성동구 성수동1가', road: `서울특별시 성동구 뚝섬로 ${273 + (i < 21 ? 0 : i)}`, lot: '성수동1가 685' }));
const MARKUP = '<b>집</b>';

const dialog = (page) => page.getByRole('dialog', { name: '이름 붙이기' });

// A name typed into the open dialog and saved.
async function save(page, name) {
  await dialog(page).getByLabel('장소 이름').fill(name);
  await dialog(page).getByRole('button', { name: '저장' }).click();
}

async function nameSpot(page, name) {
  await page.getByRole('button', { name: '이름 붙이기' }).click();
  await save(page, name);
}

test('a name refused says why and saves nothing; one saved names the stay, the detail and the search, as text', async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await openWithStored(page, [{ date: DATE, points: POINTS }]);
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  await showDate(page, DATE);
  await expect(page.locator('#stays').getByRole('button').first()).toHaveText(stayLine('09:00', '09:20', 20, '서울특별시 성동구 뚝섬로 273'));
  await page.locator('#stays').getByRole('button', { name: SPOT_DAYS }).click();
  await expect(page.locator('#visits-count')).toHaveText(visitsLine(100, 1, '20분'));
  await page.getByLabel('반경').selectOption('250');

  // Blank, then taken: the dialog stays open with why, and nothing is stored.
  await nameSpot(page, '   ');
  await expect(dialog(page).getByRole('alert')).toHaveText(NAME_EMPTY);
  await save(page, `  ${MARKUP} `);
  await expect(dialog(page)).toBeHidden();
  expect(await countStored(page, 'named')).toBe(1);
  await nameSpot(page, MARKUP);
  await expect(dialog(page).getByRole('alert')).toHaveText(NAME_TAKEN);
  await save(page, 'ㄱ'.repeat(31));
  await expect(dialog(page).getByRole('alert')).toHaveText(NAME_LONG);
  await dialog(page).getByRole('button', { name: '취소' }).click();
  await expect(dialog(page)).toBeHidden();
  expect(await countStored(page, 'named')).toBe(1);

  // The stay within it and a point within it are called by it, as text.
  await expect(page.locator('#stays').getByRole('button').first()).toHaveText(stayLine('09:00', '09:20', 20, MARKUP));
  await page.locator('#rows tr').nth(3).getByRole('button').click();
  await expect(page.locator('#detail p').last()).toHaveText(withinNamed(MARKUP));
  await page.locator('#rows tr').nth(29).getByRole('button').click();
  await expect(page.locator('#detail p')).toHaveCount(4);
  await expect(page.locator('#stays b, #detail b, #named-list b')).toHaveCount(0);

  // Found by its name before any day, and asked with its radius.
  await page.getByRole('searchbox', { name: '기록 검색' }).fill('집');
  const results = page.locator('#result-days').getByRole('button');
  await expect(results.first()).toHaveText(namedResult(MARKUP));
  await expect(page.locator('#result-days b')).toHaveCount(0);
  await results.first().click();
  await expect(page.locator('#visits-count')).toHaveText(visitsLine(250, 1, '21분'));
  await expect(page.getByRole('region', { name: '검색 결과' })).toBeHidden();
  await expect(page.getByRole('searchbox', { name: '기록 검색' })).toHaveValue('');
  const downloads = collectDownloads(page);
  await page.getByRole('button', { name: 'CSV로 저장' }).click();
  await expect.poll(() => downloads.length).toBe(1);
  expect(downloads[0].suggestedFilename()).toMatch(/^방문기록-.*집.*\.csv$/);
});

test('"내 장소" lists the names with their radius: renamed there, and taken away without a day', async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await openWithStored(page, [{ date: DATE, points: POINTS }]);
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  await showDate(page, DATE);
  await page.locator('#stays').getByRole('button', { name: SPOT_DAYS }).click();
  await nameSpot(page, '카페');
  await expect(dialog(page)).toBeHidden();
  await page.locator('#rows tr').first().getByRole('button').click();
  await page.locator('#detail').getByRole('button', { name: SPOT_DAYS }).click();
  await nameSpot(page, '회사');
  await expect(dialog(page)).toBeHidden();
  const days = await storedDays(page);

  await page.getByRole('button', { name: '지도 설정' }).click();
  const list = page.getByRole('list', { name: '내 장소' });
  await expect(list.getByRole('listitem')).toHaveText([namedItem('카페', 100) + '이름 바꾸기지우기', namedItem('회사', 100) + '이름 바꾸기지우기']);
  await list.getByRole('listitem').first().getByRole('button', { name: '이름 바꾸기' }).click();
  const renaming = page.getByRole('dialog', { name: '이름 바꾸기' });
  await expect(renaming.getByLabel('장소 이름')).toHaveValue('카페');
  await renaming.getByLabel('장소 이름').fill('회사');
  await renaming.getByRole('button', { name: '저장' }).click();
  await expect(renaming.getByRole('alert')).toHaveText(NAME_TAKEN);
  await renaming.getByLabel('장소 이름').fill('단골 카페');
  await renaming.getByRole('button', { name: '저장' }).click();
  await expect(list.getByRole('listitem').first()).toHaveText(namedItem('단골 카페', 100) + '이름 바꾸기지우기');
  for (const left of [1, 0]) {
    await list.getByRole('button', { name: '지우기' }).first().click();
    await expect(list.getByRole('button', { name: '지우기' })).toHaveCount(left);
  }
  await expect(list.getByRole('listitem')).toHaveText([NO_NAMED]);
  expect(await storedDays(page)).toEqual(days);
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await expect(page.locator('#stays').getByRole('button').first()).toHaveText(stayLine('09:00', '09:20', 20, '서울특별시 성동구 뚝섬로 273'));
});
