// An automated accessibility audit (axe-core) of every state a user reaches:
// both modes, each tab with a day shown, and the export dialog open.
import { test, expect, pointsOn, TODAY, NOW } from './support/fixtures.mjs';
import { storeDays, showDate } from './support/view.mjs';
import {
  INDEX_BUILT, TABS, TRANSFER, foundIn, NOTHING_FOUND, binSpan, SPOT_DAYS, beginning, visitsLine, NAME_EMPTY,
} from '../../toolkit/page-texts.mjs';
import { violations } from './support/audit.mjs';

const DAY = pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.51, 127.01], ['09:20:00', 37.52, 127.02]]);

// Every tab of the mode, each audited once shown; a tab that is missing fails the test.
async function auditTabs(page, tabs) {
  for (const tab of tabs) {
    const button = page.getByRole('button', { name: tab, exact: true });
    await expect(button, `the tab ${tab}`).toBeVisible();
    await button.click();
    expect(await violations(page), tab).toEqual([]);
  }
}

test('browser mode has no violation on any tab, with a day shown and without', async ({ page }) => {
  await page.clock.setFixedTime(NOW);  // axe runs on timers, so they must not be paused
  await page.goto('/');
  expect(await violations(page), 'no day').toEqual([]);
  await storeDays(page, [{ date: TODAY, points: DAY }]);
  await showDate(page, TODAY);
  await expect(page.locator('#rows tr')).toHaveCount(3);
  await page.getByRole('button', { name: '달력' }).click();
  await expect(page.getByRole('region', { name: '기록 달력' })).toBeVisible();
  await auditTabs(page, TABS.browser);
});

test('browser mode has no violation with search results shown, found and not found, nor on a year with its day', async ({ page }) => {
  await page.clock.setFixedTime(NOW);
  await page.goto('/');
  await storeDays(page, [{ date: TODAY, points: DAY }]);
  await page.reload();  // the page digests the days stored without it
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  for (const [query, count] of [['도로', foundIn(1)], ['없는 곳', NOTHING_FOUND]]) {
    await page.getByRole('searchbox', { name: '기록 검색' }).fill(query);
    await expect(page.getByRole('region', { name: '검색 결과' }).locator('#results-count')).toHaveText(count);
    expect(await violations(page), query).toEqual([]);
  }
  // The year of that day, with its day as a shaded button and its range drawn.
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  await expect(page.getByRole('grid', { name: '2024년 기록한 날' }).getByRole('button')).toHaveCount(1);
  await expect(page.locator('#span-count')).toHaveText(/^1일 · /);
  expect(await violations(page), '한눈에 보기').toEqual([]);
});

test('browser mode has no violation in the delete dialog, nor with days in the bin', async ({ page }) => {
  await page.clock.setFixedTime(NOW);
  await page.goto('/');
  await storeDays(page, [{ date: TODAY, points: DAY }]);
  await showDate(page, TODAY);
  await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
  const dialog = page.getByRole('dialog', { name: '기록 지우기' });
  await expect(dialog).toBeVisible();
  expect(await violations(page), 'delete dialog').toEqual([]);
  await dialog.getByRole('button', { name: '지우기', exact: true }).click();
  await page.getByRole('button', { name: '지도 설정' }).click();
  await page.getByRole('button', { name: '기간 지우기' }).click();
  expect(await violations(page), 'range dialog').toEqual([]);
  await page.keyboard.press('Escape');
  await expect(page.locator('#bin-summary')).toHaveText(binSpan(1, TODAY, TODAY));
  expect(await violations(page), 'bin').toEqual([]);
});

test('browser mode has no violation with the days at a spot shown, in the naming dialog, nor with named places listed', async ({ page }) => {
  await page.clock.setFixedTime(NOW);
  await page.goto('/');
  await storeDays(page, [{ date: TODAY, points: DAY }]);
  await page.reload();
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  await showDate(page, TODAY);
  await page.locator('#detail').getByRole('button', { name: '이곳에 있었던 날' }).click();
  await expect(page.getByRole('region', { name: SPOT_DAYS }).locator('#visits-count')).toHaveText(beginning(visitsLine(100, 1, '')));
  expect(await violations(page), 'days at a spot').toEqual([]);
  await page.getByRole('button', { name: '이름 붙이기' }).click();
  const dialog = page.getByRole('dialog', { name: '이름 붙이기' });
  await dialog.getByRole('button', { name: '저장' }).click();
  await expect(dialog.getByRole('alert')).toHaveText(NAME_EMPTY);
  expect(await violations(page), 'naming dialog').toEqual([]);
  await dialog.getByLabel('장소 이름').fill('집');
  await dialog.getByRole('button', { name: '저장' }).click();
  await page.getByRole('button', { name: '지도 설정' }).click();
  await expect(page.getByRole('list', { name: '내 장소' }).getByRole('button', { name: '지우기' })).toHaveCount(1);
  expect(await violations(page), 'named places').toEqual([]);
});

test('phone mode has no violation on any tab nor in the export dialog', async ({ page, phone }) => {
  await page.clock.setFixedTime(NOW);  // axe runs on timers, so they must not be paused
  await phone.open({ options: { enabled: true }, days: { [TODAY]: DAY } });
  await expect(page.locator('#rows tr')).toHaveCount(3);
  await auditTabs(page, TABS.phone);
  await page.getByRole('button', { name: TRANSFER.phone }).click();
  await expect(page.locator('#range')).toBeVisible();
  expect(await violations(page), 'export dialog').toEqual([]);
});
