// Helpers for the day view, drawing, map and settings tests: days put straight
// into the browser database and read back, and what the user sees of the
// table, the selection, the schematic canvas and the elements that change.
import { writeFileSync } from 'node:fs';
import { test, expect } from './fixtures.mjs';
import { V1, CURRENT, writeDays, lookInStore, dayRecords, placeAddresses } from '../../../toolkit/day-store.mjs';
import { XLSX, routeFile, routeName, bookName } from '../../../toolkit/days.mjs';
import { zip } from '../../../toolkit/zip.mjs';
import { imported } from '../../../toolkit/page-texts.mjs';

// Day records written straight into the page's database, as an import of that version of the
// page leaves them (the first version's when the page has not opened the store yet).
export async function storeDays(page, days, shape = CURRENT) {
  await page.evaluate(writeDays, { shape, days, type: XLSX });
}

// Every day record in the page's database, whatever its version (see dayRecords).
export function storedDays(page) {
  return lookInStore(page, { name: CURRENT.name, stores: [CURRENT.store] }, dayRecords);
}

// The addresses of the places the page's store names.
export function storedPlaces(page) {
  return lookInStore(page, { name: CURRENT.name, stores: ['places'] }, placeAddresses);
}

// How many records one of the page's stores holds.
export function countStored(page, store) {
  return lookInStore(page, { name: CURRENT.name, stores: [store], keys: true }, (read, name) => read.records[name].length, store);
}

// Runs `work` at the page's address but in a document of the launcher's own (its 404 reply),
// where the page's script has not run, then loads the page: for what earlier visits left behind.
export async function beforePage(page, work) {
  await page.goto('/before-the-page');
  await work();
  await page.goto('/');
}

// Browser mode on a store that already holds these days when the page starts.
export async function openWithStored(page, days) {
  await beforePage(page, () => storeDays(page, days, V1));
}

export async function showDate(page, date) {
  await page.locator('#date').fill(date);
}

// In phone mode the table holds only the rows near its view; every row tells its place among
// the table's rows (aria-rowindex, the header's is 1), so a point's row is found by it.
export function rowOf(page, index) {
  return page.locator(`#rows tr[aria-rowindex="${index + 2}"]`);
}

// Runs in the page: the texts of the table's rows by point, as a user scrolling through the
// table reads them. When the table holds only some rows it is scrolled from its top, half a
// view at a time, until it has held every row or, with `until`, that point's row; then it goes
// back to where it was, unless it was to stay at that row.
async function readRows(body, { until = -1, stay = false }) {
  const box = body.closest('.scroll');
  const count = Number(body.parentNode.getAttribute('aria-rowcount')) - 1;
  const seen = new Map();
  const look = () => {
    for (const row of body.rows) seen.set(Number(row.getAttribute('aria-rowindex')) - 2, [...row.cells].map((c) => c.textContent));
    return until >= 0 ? seen.has(until) && body.querySelector(`[aria-rowindex="${until + 2}"]`) : seen.size >= count;
  };
  // A scroll that moves the box is followed by its event, which the page handles first.
  const scrollTo = async (y) => {
    const from = box.scrollTop;
    box.scrollTop = y;
    if (box.scrollTop !== from) await new Promise((done) => box.addEventListener('scroll', done, { once: true }));
  };
  const was = box.scrollTop;
  if (!look()) {
    for (let y = 0; ; y += box.clientHeight / 2) {
      await scrollTo(y);
      if (look() || box.scrollTop + box.clientHeight >= box.scrollHeight - 1) break;
    }
    if (!stay) await scrollTo(was);
  }
  return [...seen].sort((a, b) => a[0] - b[0]).map(([, texts]) => texts);
}

// The table scrolled to y, as a user scrolls it, once the page has followed the scroll.
export function scrollTable(page, y) {
  return page.locator('.scroll').evaluate((box, to) => new Promise((done) => {
    const from = box.scrollTop;
    box.scrollTop = to;
    if (box.scrollTop === from) done();
    else box.addEventListener('scroll', () => done(), { once: true });
  }), y);
}

// Texts of the table, one array of four cells per row.
export function tableText(page) {
  return page.locator('#rows').evaluate(readRows, {});
}

// The table scrolled, as a user does, until it holds the row of the point at index.
export async function scrollToRow(page, index) {
  await page.locator('#rows').evaluate(readRows, { until: index, stay: true });
}

// Indices of the points whose rows are marked as the current one for assistive technology.
export function selectedRows(page) {
  return page.locator('#rows tr[aria-current="true"]').evaluateAll((rows) => rows.map((r) => Number(r.getAttribute('aria-rowindex')) - 2));
}

// Which of these buttons are shown as pressed: one boolean each.
export function pressed(locator) {
  return locator.evaluateAll((all) => all.map((b) => b.getAttribute('aria-pressed') === 'true'));
}

// The row of the point at index is marked and the detail shows that row's four texts.
export async function expectSelected(page, index) {
  await expect.poll(() => selectedRows(page)).toEqual([index]);
  const row = await rowOf(page, index).locator('td').allTextContents();
  await expect(page.locator('#detail')).toBeVisible();
  await expect(page.locator('#detail p')).toHaveText(row);
}

export function timeButton(page, index) {
  return rowOf(page, index).locator('button');
}

// Presses each key on the focused time button: the point after it is selected, and its time
// button focused and in view. moves: [[key, index], ...]
export async function walkKeys(page, moves) {
  for (const [key, index] of moves) {
    await page.keyboard.press(key);
    await expectSelected(page, index);
    await expect(timeButton(page, index)).toBeFocused();
    await expect(timeButton(page, index)).toBeInViewport();
  }
}

// From now on, each time one of the elements with these ids changes (its text,
// children or attributes), what it then shows: { id, text, hidden, value }.
// `seen()` answers them in order; `clear()` forgets them.
export async function recordChanges(page, ids) {
  const at = await page.evaluate((list) => {
    const log = [];
    for (const id of list) {
      const element = document.getElementById(id);
      new MutationObserver(() => log.push({ id, text: element.textContent, hidden: element.hidden, value: element.value ?? null }))
        .observe(element, { subtree: true, childList: true, attributes: true, characterData: true });
    }
    window.__recorded = [...(window.__recorded ?? []), log];
    return window.__recorded.length - 1;
  }, ids);
  return {
    seen: () => page.evaluate((i) => window.__recorded[i], at),
    clear: () => page.evaluate((i) => { window.__recorded[i].length = 0; }, at),
  };
}

// The schematic's accessible name and the colours it paints.
export const SCHEMATIC = {
  name: 'GPS 기록을 연결한 경로 모식도',
  background: '#e6eee5', line: '#247752', dot: '#679b80', selected: '#164232',
};

// Colour of one pixel of the schematic canvas, as #rrggbb.
export function canvasPixel(page, x, y) {
  return page.evaluate(([px, py]) => {
    const canvas = document.querySelector('#map canvas');
    if (!canvas) return null;
    const [r, g, b] = canvas.getContext('2d').getImageData(px, py, 1, 1).data;
    return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
  }, [x, y]);
}

// Every pixel of the schematic canvas that has exactly this colour (with
// `other`, every pixel of any other colour), as [x, y] pairs.
export function pixelsOf(page, colour, { other = false } = {}) {
  return page.evaluate(([hex, others]) => {
    const canvas = document.querySelector('#map canvas');
    if (!canvas) return [];
    const { data, width } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    const found = [];
    for (let i = 0; i < data.length; i += 4) {
      const same = data[i] === want[0] && data[i + 1] === want[1] && data[i + 2] === want[2];
      if (same !== others) found.push([(i / 4) % width, Math.floor(i / 4 / width)]);
    }
    return found;
  }, [colour, other]);
}

// The route area shows the schematic: its canvas, found by its accessible
// name, with the route's line and the selected point painted on it.
export async function expectSchematic(page) {
  await expect(page.locator('#map').getByRole('img', { name: SCHEMATIC.name })).toBeVisible();
  const painted = async (colour) => (await pixelsOf(page, colour)).length > 0;
  await expect.poll(async () => [await painted(SCHEMATIC.line), await painted(SCHEMATIC.selected)]).toEqual([true, true]);
}

// A record archive of these days ({ date: points }, each with a small workbook), written into
// the test's output folder; its path.
export function archiveOf(days, name = 'days.zip') {
  const entries = Object.entries(days).flatMap(([date, points]) => [
    { name: routeName(date), data: routeFile(date, points) }, { name: bookName(date), data: `book ${date}` }]);
  return fixtureFile(name, zip(entries));
}

// The stored days as the page reads them, each as { date, sources, workbook, points: [[ms, lat,
// lon, region, road, lot, near]] }.
export async function pageDays(page) {
  const found = await page.evaluate(async () => (await getDays(await getDates())).map((day) => ({ ...day, workbook: Boolean(day.workbook) })));
  return found.map(({ date, points, sources, workbook }) => ({
    date, sources, workbook, points: points.map((p) => [p.ms, p.lat, p.lon, p.region, p.road, p.lot, p.near]),
  }));
}

// A fixture file written into the test's output folder; its path.
export function fixtureFile(name, data) {
  const path = test.info().outputPath(name);
  writeFileSync(path, data);
  return path;
}

// The days imported as the user does it, through the file chooser; waits for the page's word.
export async function importDays(page, days, name) {
  await page.locator('#zip').setInputFiles(archiveOf(days, name));
  await expect(page.locator('#status')).toHaveText(imported(Object.keys(days).length));
}
