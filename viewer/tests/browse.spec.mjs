// Walking months of history: the previous and next recorded day, the calendar
// of recorded days, and the keyboard in the table and on the page.
import { writeFileSync } from 'node:fs';
import { test, expect, pointsOn, TODAY, NOW, pauseClock } from './support/fixtures.mjs';
import { openWithStored, showDate, timeButton, walkKeys } from './support/view.mjs';
import { imported, importFailed, countLine, UNKNOWN_KIND, monthTitle, recordedDays } from '../../toolkit/page-texts.mjs';
import { zip } from '../../toolkit/zip.mjs';
import { archiveEntries } from '../../toolkit/days.mjs';

// Across a year's and a month's end, with gaps.
const STORED = ['2023-12-29', '2023-12-31', '2024-01-02', '2024-01-31', '2024-02-01', '2024-03-09'];
const dayOn = (date) => ({ date, points: pointsOn(date, [['08:00:00', 37.5, 127.0], ['08:01:00', 37.51, 127.01]]) });

const back = (page) => page.getByRole('button', { name: '이전 기록일' });
const on = (page) => page.getByRole('button', { name: '다음 기록일' });
const calendar = (page) => page.getByRole('region', { name: '기록 달력' });

// Browser mode at NOW on a store holding a day on each of these dates.
async function openWithDates(page, dates = STORED) {
  await page.clock.setFixedTime(NOW);
  await openWithStored(page, dates.map(dayOn));
}

test('the step buttons walk the stored days both ways, from gaps and ends', async ({ page }) => {
  await openWithDates(page);
  const steps = [
    // from, button, to ('' when the button is disabled)
    ['2024-01-15', back, '2024-01-02'], ['2024-01-15', on, '2024-01-31'],
    ['2024-01-31', on, '2024-02-01'], ['2024-01-02', back, '2023-12-31'],
    ['2023-12-29', back, ''], ['2023-12-29', on, '2023-12-31'],
    ['2024-03-09', on, ''], ['2024-03-10', back, '2024-03-09'], ['2023-01-01', on, '2023-12-29'],
    ['', back, '2024-03-09'], ['', on, ''],
  ];
  for (const [from, button, to] of steps) {
    await showDate(page, from);
    const what = `${from || 'empty'} ${button === back ? 'back' : 'on'}`;
    if (!to) {
      await expect(button(page), what).toBeDisabled();
      continue;
    }
    await button(page).click();
    await expect(page.locator('#date'), what).toHaveValue(to);
    await expect(page.locator('#count'), what).toHaveText(countLine(to, 2));
  }
});

test('the calendar shows a month of recorded days, follows the date and chooses a day', async ({ page }) => {
  await openWithDates(page);
  await showDate(page, '2024-01-15');
  await expect(calendar(page)).toBeHidden();
  await page.getByRole('button', { name: '달력' }).click();
  await expect(calendar(page)).toBeVisible();
  await expect(calendar(page).getByRole('heading')).toHaveText(monthTitle(2024, 1));
  await expect(calendar(page)).toContainText(recordedDays(2));
  const days = calendar(page).getByRole('button', { name: /^\d{4}-\d{2}-\d{2}/ });
  await expect(days).toHaveCount(2);
  expect(await days.evaluateAll((all) => all.map((b) => b.getAttribute('aria-label').slice(0, 10)))).toEqual(['2024-01-02', '2024-01-31']);
  // 2024-01-01 was a Monday: the first week starts with an empty Sunday.
  expect(await calendar(page).locator('tbody tr').first().locator('td').allTextContents()).toEqual(['', '1', '2', '3', '4', '5', '6']);
  await expect(calendar(page).locator('[aria-current="date"]')).toHaveText('15');

  await calendar(page).getByRole('button', { name: '이전 달' }).click();
  await expect(calendar(page).getByRole('heading')).toHaveText(monthTitle(2023, 12));
  await expect(calendar(page)).toContainText(recordedDays(2));
  await calendar(page).getByRole('button', { name: /^2023-12-31/ }).click();
  await expect(page.locator('#date')).toHaveValue('2023-12-31');
  await expect(page.locator('#count')).toHaveText(countLine('2023-12-31', 2));
  await expect(calendar(page).getByRole('button', { name: /^2023-12-31/ })).toHaveAttribute('aria-current', 'date');

  await calendar(page).getByRole('button', { name: '다음 달' }).click();
  await calendar(page).getByRole('button', { name: '다음 달' }).click();
  await expect(calendar(page).getByRole('heading')).toHaveText(monthTitle(2024, 2));
  await on(page).click();  // 2024-01-02: the month follows the date
  await expect(calendar(page).getByRole('heading')).toHaveText(monthTitle(2024, 1));
});

test('the calendar is used with the keyboard alone at 390 px', async ({ page }) => {
  await page.setViewportSize({ width: 390, height: 844 });
  await openWithDates(page);
  await showDate(page, '2024-01-15');
  await page.getByRole('button', { name: '달력' }).focus();
  await page.keyboard.press('Enter');
  await expect(calendar(page)).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390);
  await page.keyboard.press('Tab');  // 이전 달
  await page.keyboard.press('Tab');  // 다음 달
  await page.keyboard.press('Tab');  // 2024-01-02
  await page.keyboard.press('Enter');
  await expect(page.locator('#count')).toHaveText(countLine('2024-01-02', 2));
});

test('the calendar and the buttons learn the dates of an import, and a failed one changes nothing', async ({ page }) => {
  await openWithDates(page, ['2024-03-09']);
  await page.getByRole('button', { name: '달력' }).click();
  await expect(on(page)).toBeDisabled();
  const file = test.info().outputPath('new.zip');
  writeFileSync(file, zip(await archiveEntries(['2024-03-20', '2024-04-02'], { count: 3 })));
  await page.locator('#zip').setInputFiles(file);
  await expect(page.locator('#status')).toHaveText(imported(2));
  await expect(calendar(page).getByRole('heading')).toHaveText(monthTitle(2024, 4));
  await back(page).click();
  await expect(page.locator('#date')).toHaveValue('2024-03-20');
  await expect(calendar(page).getByRole('button', { name: /^\d{4}-/ })).toHaveCount(2);
  const before = await calendar(page).innerHTML();

  writeFileSync(file, Buffer.from('not a zip'));
  await page.locator('#zip').setInputFiles(file);
  await expect(page.locator('#status')).toHaveText(importFailed(UNKNOWN_KIND));
  expect(await calendar(page).innerHTML()).toBe(before);
  await expect(on(page)).toBeEnabled();
});

test('arrows, Home and End on a time button move the selection without wrapping', async ({ page }) => {
  await pauseClock(page);
  const points = pointsOn(TODAY, Array.from({ length: 40 }, (_, i) => [`09:${String(i).padStart(2, '0')}:00`, 37.5 + i / 1000, 127]));
  await openWithStored(page, [{ date: TODAY, points }]);
  await expect(page.locator('#rows tr')).toHaveCount(40);
  await timeButton(page, 0).focus();
  const moves = [['ArrowUp', 0], ['ArrowDown', 1], ['ArrowDown', 2], ['End', 39], ['ArrowDown', 39], ['ArrowUp', 38], ['Home', 0]];
  await walkKeys(page, moves);
});

test('"[" and "]" step between recorded days, but not in the date field', async ({ page }) => {
  await openWithDates(page);
  await showDate(page, '2024-01-15');
  await page.locator('#count').click();  // out of the date field
  await page.keyboard.press(']');
  await expect(page.locator('#date')).toHaveValue('2024-01-31');
  await page.keyboard.press('[');
  await page.keyboard.press('[');
  await expect(page.locator('#date')).toHaveValue('2023-12-31');
  await expect(page.locator('#count')).toHaveText(countLine('2023-12-31', 2));
  await page.locator('#date').press(']');
  await expect(page.locator('#date')).toHaveValue('2023-12-31');
});

test.describe('phone mode', () => {
  test.beforeEach(async ({ phone }) => {
    await phone.openDay(dayOn(TODAY).points, { days: { '2024-03-08': dayOn('2024-03-08').points } });
  });

  test('the buttons and keys step one calendar day, across a month\'s end', async ({ page, phone }) => {
    await expect(page.getByRole('button', { name: '달력' })).toBeHidden();
    await back(page).click();
    await expect(page.locator('#count')).toHaveText(countLine('2024-03-08', 2));
    await page.keyboard.press('[');
    await expect(page.locator('#date')).toHaveValue('2024-03-07');
    await showDate(page, '2024-02-29');
    await on(page).click();
    await expect(page.locator('#date')).toHaveValue('2024-03-01');
    expect((await phone.calls('records')).at(-1)).toEqual(['records', '2024-03-01']);
  });

  test('the keys do nothing inside the export dialog', async ({ page }) => {
    await page.getByRole('button', { name: 'PC로 내보내기' }).click();
    await expect(page.locator('#range')).toBeVisible();
    await page.getByRole('button', { name: 'ZIP 저장' }).focus();
    await page.keyboard.press('[');
    await page.keyboard.press(']');
    await expect(page.locator('#date')).toHaveValue(TODAY);
    await expect(page.locator('#range')).toBeVisible();
  });
});
