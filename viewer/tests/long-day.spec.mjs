// A long day in a table whose far rows the browser skips while they are off
// screen: they are still found, reached and read, and the header stays put.
import { test, expect, TODAY, pauseClock } from './support/fixtures.mjs';
import { openWithStored, expectSelected, timeButton, showDate } from './support/view.mjs';
import { accessibilityTree } from './support/audit.mjs';
import { dayPoints } from '../../toolkit/days.mjs';

const COUNT = 3000;
const FAR = 2600;
const points = dayPoints(TODAY, { count: COUNT, seed: 5 });
points[FAR] = { ...points[FAR], road: '서울특별시 종로구 먼길로 2600' };

test.beforeEach(async ({ page }) => {
  await pauseClock(page);
  await openWithStored(page, [{ date: TODAY, points }]);
  await expect(page.locator('#rows tr')).toHaveCount(COUNT);
});

test('a row far down is found by its text, scrolled to and selected', async ({ page }) => {
  // The browser's own search, as find-in-page uses it, reaches a row that has not been laid out.
  expect(await page.evaluate(() => window.find('먼길로 2600')), 'the browser\'s find reaches the far row').toBe(true);
  expect(await page.evaluate(() => getSelection().anchorNode.parentElement.closest('tr').sectionRowIndex)).toBe(FAR);
  const cell = page.locator('#rows td').getByText('서울특별시 종로구 먼길로 2600', { exact: true });
  await cell.scrollIntoViewIfNeeded();
  await expect(cell).toBeInViewport();
  await timeButton(page, FAR).click();
  await expectSelected(page, FAR);
});

test('the header row stays at the top of the scrolling box', async ({ page }) => {
  const box = page.locator('.scroll');
  // Found by its first column's header: naming every row of a long table takes seconds.
  const header = box.getByRole('columnheader', { name: '시각' });
  for (const scrolled of [0, 40_000, 1e9]) {
    await box.evaluate((el, y) => { el.scrollTop = y; }, scrolled);
    await expect.poll(async () => Math.round((await header.boundingBox()).y - (await box.boundingBox()).y)).toBe(0);
  }
});

test('assistive technology sees a table with a header row and a row per point', async ({ page }) => {
  const tree = await accessibilityTree(page);
  expect(tree.tables).toBe(1);
  expect(tree.rows).toHaveLength(COUNT + 1);
  expect(tree.cells(tree.rows[0]).map(tree.role)).toEqual(['columnheader', 'columnheader', 'columnheader', 'columnheader']);
  expect(tree.cells(tree.rows[1]).map(tree.text)).toEqual(await page.locator('#rows tr').first().locator('td').allTextContents());
  // A row's cells are laid out, and given to assistive technology, once it comes near the view.
  await timeButton(page, FAR).scrollIntoViewIfNeeded();
  await expect.poll(async () => {
    const near = await accessibilityTree(page);
    return near.cells(near.rows[FAR + 1]).map(near.text);
  }).toContain('서울특별시 종로구 먼길로 2600');
});

test('a long day\'s rows go in a share at a time, and End reaches the last row before all are in', async ({ page }) => {
  await showDate(page, '2024-03-08');
  await expect(page.locator('#rows tr')).toHaveCount(0);
  // As soon as the first rows are in, End is pressed on the first time button.
  await page.locator('#rows').evaluate((body) => {
    window.firstRows = new Promise((done) => {
      new MutationObserver((records, observer) => {
        observer.disconnect();
        const first = body.children.length;
        const button = body.querySelector('button');
        button.focus();
        button.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true, cancelable: true }));
        done({ first, focused: Number(document.activeElement.closest('tr').getAttribute('aria-rowindex')) - 2 });
      }).observe(body, { childList: true });
    });
  });
  await showDate(page, TODAY);
  const { first, focused } = await page.evaluate(() => window.firstRows);
  expect(first, 'the first rows went in before the rest').toBeLessThan(COUNT);
  expect(focused).toBe(COUNT - 1);
  await expect(page.locator('#rows tr')).toHaveCount(COUNT);
  await expectSelected(page, COUNT - 1);
});
