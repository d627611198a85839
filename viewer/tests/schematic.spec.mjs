// The route schematic, read back from the real canvas: the route's bounding box
// is centred on (300, 195) of a 600 x 390 canvas, one scale for both axes.
import { test, expect, pointsOn, seoul, TODAY, pauseClock, poll } from './support/fixtures.mjs';
import {
  SCHEMATIC, canvasPixel, pixelsOf, timeButton, openWithStored, expectSelected,
} from './support/view.mjs';
import { NOTE_OFFLINE } from '../../toolkit/page-texts.mjs';

const { background: BACKGROUND, line: LINE, dot: DOT, selected: SELECTED } = SCHEMATIC;

async function showDay(page, phone, points) {
  await phone.openDay(points);
  await expect(page.locator('#map canvas')).toHaveCount(1);
}

// Bounding box of every pixel that is not the background.
async function drawnBox(page) {
  const drawn = await pixelsOf(page, BACKGROUND, { other: true });
  const [xs, ys] = [drawn.map(([x]) => x), drawn.map(([, y]) => y)];
  return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) };
}

test('one point is a single selected dot at the centre and no line', async ({ page, phone }) => {
  await showDay(page, phone, pointsOn(TODAY, [['09:00:00', 37.5, 127.0]]));
  const canvas = page.locator('#map canvas');
  expect(await canvas.evaluate((c) => [c.width, c.height])).toEqual([600, 390]);
  await expect(canvas).toHaveAttribute('aria-label', SCHEMATIC.name);
  for (const [x, y, colour] of [[300, 195, SELECTED], [306, 195, SELECTED], [293, 195, SELECTED],
    [300, 201, SELECTED], [310, 195, BACKGROUND], [0, 0, BACKGROUND], [599, 389, BACKGROUND]]) {
    expect(await canvasPixel(page, x, y), `pixel ${x},${y}`).toBe(colour);
  }
  const box = await drawnBox(page);
  expect(box.left).toBeGreaterThanOrEqual(291);
  expect(box.right).toBeLessThanOrEqual(308);
  await expect(page.locator('#map-note')).toHaveText(NOTE_OFFLINE);
});

test('points on one latitude lie on the horizontal centre line, spread over the full width', async ({ page, phone }) => {
  await showDay(page, phone, pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.5, 127.1], ['09:02:00', 37.5, 127.4]]));
  // Longitudes 127.0 .. 127.4 fill 500 pixels: x = 50, 175, 550.
  for (const [x, colour] of [[50, SELECTED], [175, DOT], [550, DOT], [112, LINE], [400, LINE]]) {
    expect(await canvasPixel(page, x, 195), `pixel ${x},195`).toBe(colour);
  }
  const box = await drawnBox(page);
  expect(box.top).toBeGreaterThanOrEqual(187);
  expect(box.bottom).toBeLessThanOrEqual(203);
  expect(box.left).toBeGreaterThanOrEqual(41);
  expect(box.right).toBeLessThanOrEqual(554);
});

for (const [gap, between] of [[360_000, LINE], [360_001, BACKGROUND]]) {
  test(`two points ${gap} ms apart ${between === LINE ? 'are' : 'are not'} joined by a line`, async ({ page, phone }) => {
    const first = seoul(TODAY, '09:00:00');
    await showDay(page, phone, [
      { ms: first, lat: 37.5, lon: 127.0, region: '', road: '', lot: '' },
      { ms: first + gap, lat: 37.5, lon: 127.4, region: '', road: '', lot: '' }]);
    expect(await canvasPixel(page, 300, 195)).toBe(between);
    expect(await canvasPixel(page, 50, 195)).toBe(SELECTED);
    expect(await canvasPixel(page, 550, 195)).toBe(DOT);
  });
}

test('selecting a point moves the larger dot to it', async ({ page, phone }) => {
  await showDay(page, phone, pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.5, 127.4]]));
  expect([await canvasPixel(page, 56, 195), await canvasPixel(page, 556, 195)]).toEqual([SELECTED, BACKGROUND]);
  await timeButton(page, 1).click();
  await expect.poll(() => canvasPixel(page, 556, 195)).toBe(SELECTED);
  expect(await canvasPixel(page, 56, 195)).toBe(LINE);
});

test('nothing is drawn while another tab is shown; returning to the route draws the new state', async ({ page, phone }) => {
  const day = pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.5, 127.4]]);
  await showDay(page, phone, day);
  await page.evaluate(() => { document.querySelector('#map canvas').dataset.old = 'yes'; });
  for (const other of ['#excel', '#settings']) {
    await page.locator(other).click();
    await phone.set({ days: { [TODAY]: [...day, ...pointsOn(TODAY, [[other === '#excel' ? '09:02:00' : '09:03:00', 37.6, 127.2]])] } });
    await poll(page);
    await expect(page.locator('#rows tr')).toHaveCount(3);
    await expect(page.locator('#map canvas')).toHaveAttribute('data-old', 'yes');
  }
  await page.locator('#route').click();
  await expect(page.locator('#map canvas')).not.toHaveAttribute('data-old', 'yes');
  // The new point, 0.1 degrees further north, moves the first point 62.5 pixels below the centre.
  expect(await canvasPixel(page, 50, 257)).toBe(SELECTED);
  expect(await canvasPixel(page, 50, 195)).toBe(BACKGROUND);
});

// Snapshots of the canvas kept in the page, and where two of them differ: the pixels, and
// the largest difference of a colour channel.
const image = async (page) => page.locator('#map canvas').evaluate((c) => {
  window.__images = [...(window.__images || []), c.getContext('2d').getImageData(0, 0, c.width, c.height).data];
  return window.__images.length - 1;
});
const compare = (page, a, b) => page.evaluate(([i, j]) => {
  const [x, y] = [window.__images[i], window.__images[j]];
  const at = [];
  let most = 0;
  for (let k = 0; k < x.length; k += 4) {
    const d = Math.max(Math.abs(x[k] - y[k]), Math.abs(x[k + 1] - y[k + 1]), Math.abs(x[k + 2] - y[k + 2]));
    if (d) at.push([(k / 4) % 600, Math.floor(k / 2400)]);
    most = Math.max(most, d);
  }
  return { at, most };
}, [a, b]);

test('a new selection repaints only around the two dots, and there as a whole painting would', async ({ page }) => {
  // A tight zigzag: dots overlap, lines meet in long miters, and a pause splits it in two.
  const first = seoul(TODAY, '09:00:00');
  const zigzag = Array.from({ length: 40 }, (_, i) => ({
    ms: first + i * 1000 + (i >= 20 ? 420_000 : 0), lat: 37.5 + (i % 2) * 0.0001404, lon: 127 + i * 0.00002,
    region: '', road: '', lot: '',
  }));
  await pauseClock(page);
  await openWithStored(page, [{ date: TODAY, points: zigzag }]);
  await expect(page.locator('#rows tr')).toHaveCount(40);
  let before = await image(page);
  let centre = [50, 240];  // the first point, selected when the day is shown
  for (const index of [1, 2, 19, 20, 39, 0]) {
    await timeButton(page, index).click();
    await expectSelected(page, index);
    const repainted = await image(page);
    const next = [50 + index * 12.82, index % 2 ? 150 : 240];
    // Nothing changed outside the squares around the old and the new selected dot.
    const changed = (await compare(page, before, repainted)).at;
    const inSquare = ([x, y], [cx, cy]) => Math.abs(x - cx) <= 11 && Math.abs(y - cy) <= 11;
    expect(changed.filter((p) => !inSquare(p, centre) && !inSquare(p, next)), `selection ${index}`).toEqual([]);
    // A day with a workbook is shown afresh by a refresh of its date: a whole new painting.
    await page.locator('#map canvas').evaluate((c) => { c.dataset.old = 'yes'; });
    await page.locator('#date').dispatchEvent('change');
    await expect(page.locator('#map canvas')).not.toHaveAttribute('data-old', 'yes');
    // The browser smooths edges a little differently inside a clipped square; nothing more.
    const whole = await image(page);
    expect((await compare(page, whole, repainted)).most, `selection ${index}`).toBe(0);
    before = whole;
    centre = next;
  }
});

test('points a poll adds inside the route\'s frame repaint only around them, as a whole painting would', async ({ page, phone }) => {
  const first = seoul(TODAY, '09:00:00');
  const at = (i, lat, lon) => ({ ms: first + i * 60_000, lat, lon, region: '', road: '', lot: '' });
  const day = [at(0, 37.5, 127.0), at(1, 37.6, 127.4), at(2, 37.55, 127.2)];
  await showDay(page, phone, day);
  const before = await image(page);
  // One more point on the run, one after a pause, both inside the frame.
  await phone.set({ days: { [TODAY]: [...day, at(3, 37.52, 127.25), at(20, 37.58, 127.1)] } });
  await poll(page);
  await expect(page.locator('#rows tr')).toHaveCount(5);
  const grown = await image(page);
  // x = 300 + (lon - 127.2) * 1250, y = 195 - (lat - 37.55) * 1250: points 2 to 4 lie within
  // x 175..362.5 and y 157.5..232.5, and nothing further than a miter's reach from them changed.
  const changed = (await compare(page, before, grown)).at;
  expect(changed.length).toBeGreaterThan(0);
  expect(changed.filter(([x, y]) => x < 175 - 23 || x > 362.5 + 23 || y < 157.5 - 23 || y > 232.5 + 23)).toEqual([]);
  await page.locator('#date').fill('2024-03-01');
  await page.locator('#date').fill(TODAY);
  await expect(page.locator('#map canvas')).toHaveCount(1);
  // A whole painting of a run with more points smooths that run's far edges a few levels
  // differently; nothing a user could see.
  expect((await compare(page, await image(page), grown)).most).toBeLessThanOrEqual(8);
});
