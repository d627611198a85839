// Phone mode on a long day: the table holds only the rows near its view, yet a
// finger reaches every point, the keys walk the whole day, assistive technology
// hears every row, and a poll leaves the view and the selection where they were.
import { test, expect, TODAY, poll } from './support/fixtures.mjs';
import { rowOf, timeButton, expectSelected, walkKeys, scrollTable, tableText } from './support/view.mjs';
import { countLine, tableRows } from '../../toolkit/page-texts.mjs';
import { violations, accessibilityTree } from './support/audit.mjs';
import { dayPoints } from '../../toolkit/days.mjs';

const COUNT = 10_000;
const DAY = dayPoints(TODAY, { count: COUNT, seed: 5 });

test.use({ viewport: { width: 390, height: 800 } });

// The points whose rows the table holds, in order.
const heldRows = (page) => page.locator('#rows tr').evaluateAll((rows) => rows.map((r) => Number(r.getAttribute('aria-rowindex')) - 2));
const run = (from, to) => Array.from({ length: to - from }, (_, i) => from + i);

// Where a point's row stands, relative to the table's scrolling box.
const rowTop = (page, index) => rowOf(page, index).evaluate((row) => row.getBoundingClientRect().top - row.closest('.scroll').getBoundingClientRect().top);

test.describe('a day of 10,000 points', () => {
  test.beforeEach(async ({ phone }) => {
    await phone.openDay(DAY);
  });

  test('scrolled to its end, the table holds the last point\'s row, and its time button selects it', async ({ page }) => {
    await page.locator('.scroll').scrollIntoViewIfNeeded();
    const first = await heldRows(page);
    expect(first.length).toBeLessThan(50);
    expect(first).toEqual(run(0, first.length));
    await scrollTable(page, 1e9);
    const last = await heldRows(page);
    expect(last).toEqual(run(COUNT - last.length, COUNT));
    expect(await rowOf(page, COUNT - 1).locator('td').allTextContents()).toEqual(tableRows(DAY.slice(-1))[0]);
    await expect(timeButton(page, COUNT - 1)).toBeInViewport();
    await timeButton(page, COUNT - 1).click();
    await expectSelected(page, COUNT - 1);
  });

  test('↓ steps past the rows first made, End and Home go to the ends, the row in view and focused, even scrolled away', async ({ page }) => {
    await timeButton(page, 0).focus();
    const moves = [...Array.from({ length: 25 }, (_, i) => ['ArrowDown', i + 1]), ['End', COUNT - 1], ['ArrowDown', COUNT - 1],
      ['ArrowUp', COUNT - 2], ['Home', 0]];
    await walkKeys(page, moves);
    // Scrolled away from its row and back, the time button has focus again, and the keys go on.
    await scrollTable(page, 300_000);
    await scrollTable(page, 0);
    await walkKeys(page, [['ArrowDown', 1]]);
    // Unless the user has put focus elsewhere meanwhile.
    await scrollTable(page, 300_000);
    await page.locator('#date').focus();
    await scrollTable(page, 0);
    await expect(page.locator('#date')).toBeFocused();
  });

  test('assistive technology hears a table of 10,000 rows under its header, each row at its place', async ({ page }) => {
    await scrollTable(page, 460_000);
    const table = page.getByRole('table');
    await expect(table).toHaveAttribute('aria-rowcount', String(COUNT + 1));
    await expect(table.getByRole('row').first()).toHaveAttribute('aria-rowindex', '1');
    const held = await heldRows(page);
    expect(held[0]).toBeGreaterThan(4000);
    expect(held).toEqual(run(held[0], held[0] + held.length));
    // The tree holds the header and the rows the table holds, with their cells.
    const tree = await accessibilityTree(page);
    expect(tree.rows).toHaveLength(held.length + 1);
    expect(tree.rows.slice(1).map((row) => tree.cells(row).map(tree.text))).toEqual(tableRows(held.map((i) => DAY[i])));
    await page.clock.resume();  // axe runs on timers
    expect(await violations(page)).toEqual([]);
  });

  test('a poll adding points keeps the scroll position, the rows in view and the selection', async ({ page, phone }) => {
    await scrollTable(page, 300_000);
    const chosen = (await heldRows(page)).at(12);
    await timeButton(page, chosen).click();
    const box = page.locator('.scroll');
    const before = { scrolled: await box.evaluate((b) => b.scrollTop), held: await heldRows(page), top: await rowTop(page, chosen) };
    const last = DAY.at(-1);
    const added = [1, 2, 3].map((k) => ({ ...last, ms: last.ms + k * 1000, road: `새 도로 ${k}` }));
    await phone.set({ days: { [TODAY]: [...DAY, ...added] } });
    await poll(page);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, COUNT + 3));
    expect({ scrolled: await box.evaluate((b) => b.scrollTop), held: await heldRows(page), top: await rowTop(page, chosen) }).toEqual(before);
    await expectSelected(page, chosen);
    await scrollTable(page, 1e9);
    expect(await rowOf(page, COUNT + 2).locator('td').allTextContents()).toEqual(tableRows(added.slice(-1))[0]);
  });
});

// Every third point with a road name long enough to take a second line on a phone.
const MIXED = dayPoints(TODAY, { count: 300, seed: 9 }).map((p, i) => (i % 3 ? p : { ...p, road: `${p.road} 가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허` }));

test('rows of one and two lines: read top to bottom, each comes once and in order, and rows measured above the view do not move it', async ({ page, phone }) => {
  await phone.openDay(MIXED);
  const heights = await page.locator('#rows tr').evaluateAll((rows) => new Set(rows.map((r) => Math.round(r.getBoundingClientRect().height))).size);
  expect(heights).toBeGreaterThan(1);
  // From the end, which is reached before the rows above it were laid out, up a finger's
  // stroke at a time: a row in view moves by the stroke, whatever the rows coming in above it measure.
  await scrollTable(page, 1e9);
  let scrolled = await page.locator('.scroll').evaluate((b) => b.scrollTop);
  for (let stroke = 0; stroke < 40; stroke++) {
    const [seen] = (await heldRows(page)).slice(-8);
    const top = await rowTop(page, seen);
    scrolled -= 150;
    await scrollTable(page, scrolled);
    // Within a pixel: rows stand on fractions of one, the view on whole ones.
    expect(Math.abs(await rowTop(page, seen) - top - 150), `stroke ${stroke}`).toBeLessThanOrEqual(1);
    scrolled = await page.locator('.scroll').evaluate((b) => b.scrollTop);
  }
  expect(await tableText(page)).toEqual(tableRows(MIXED));
});

test('a turned phone keeps the row at the top of the table\'s view', async ({ page, phone }) => {
  await phone.openDay(MIXED);
  await scrollTable(page, 9000);
  // The first row under the header, and how far below the header it begins.
  // Read in one go from the document as it stands: the table makes and drops rows as it scrolls.
  const topRow = () => page.evaluate(() => {
    const body = document.getElementById('rows');
    const under = body.parentNode.tHead.getBoundingClientRect().bottom;
    const row = [...body.rows].find((r) => r.getBoundingClientRect().bottom > under + 1);
    return Number(row.getAttribute('aria-rowindex')) - 2;
  });
  const before = await topRow();
  for (const width of [844, 390]) {
    await page.setViewportSize({ width, height: 800 });
    await expect.poll(topRow).toBe(before);
  }
});
