// The "한눈에 보기" tab: a year of recorded days (the year buttons, totals, the grid of weeks
// with its named and shaded days and its keys, the months), the routes of a range of days at
// once (the range fields and shortcuts, picking a day's line, the one-pixel promise against a
// full drawing, the map's polylines within their budget), and the stays of a range as places.
import { test, expect, seoul } from './support/fixtures.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import { beforePage, storeDays, SCHEMATIC } from './support/view.mjs';
import { V1 } from '../../toolkit/day-store.mjs';
import { random } from '../../toolkit/days.mjs';
import {
  TABS, countLine, INDEX_BUILT, foundIn, NO_STAYS, NO_RECORDS, yearTotals, yearBegins, noDaysIn, yearDay, OVERVIEW_EMPTY, spanLine,
  NO_SPAN_DAYS, SPAN_REVERSED, legendSteps, monthRow, hauntLine, SPOT_DAYS,
} from '../../toolkit/page-texts.mjs';

const EARTH_RADIUS = 6371008.8;
const DEGREE = EARTH_RADIUS * Math.PI / 180;  // metres along a meridian

// A day that goes `km` north along a meridian at `lon`, from 09:00, in points a minute apart
// (one point for 0 km); `stay` adds a stay of that many minutes at the start, at `place`.
function walk(date, km, { lon = 127, lat = 37.5, stay = 0, place = {} } = {}) {
  const points = [];
  const at = (minute, north, more = {}) => points.push({ ms: seoul(date, '09:00:00') + minute * 60000, lat: lat + north, lon,
    region: '지역', road: `도로 ${minute}`, lot: '', ...more });
  for (let m = 0; m <= stay && stay; m += 5) at(m, 0, place);
  const steps = km ? 4 : 1;
  for (let s = 0; s < steps; s++) at(stay + 1 + s, (km * 1000 / DEGREE) * (steps > 1 ? s / (steps - 1) : 0));
  return { date, points };
}

// Two years with a gap between them (none in 2023); distances chosen for the quarters.
const DAYS = [
  walk('2022-12-30', 1.5, { lon: 126.9 }), walk('2022-12-31', 2, { lon: 126.91 }),
  walk('2024-01-01', 3, { lon: 127.0 }), walk('2024-01-02', 0, { lon: 127.01 }),
  walk('2024-02-10', 5, { lon: 127.02 }), walk('2024-03-05', 8, { lon: 127.03 }),
  walk('2024-03-06', 13, { lon: 127.04 }), walk('2024-12-31', 21, { lon: 127.05 }),
];

// Browser mode on these days stored before the page opens, the date field on `date`, with a
// map key when given; answers the fake provider's handle (none without a key).
async function openOverview(page, days, { date = '2024-03-05', key = '' } = {}) {
  await page.clock.setFixedTime(seoul('2025-01-10', '12:00:00'));
  const naver = key ? await naverFake(page) : null;
  await beforePage(page, async () => {
    await storeDays(page, days, V1);
    if (key) await page.evaluate((k) => localStorage.setItem('wayloom-map-key', k), key);
  });
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  if (date) await page.locator('#date').fill(date);
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  await expect(page.locator('#span-count')).toHaveText(/^\d+일 · |기록이 없습니다/);
  return naver;
}

const grid = (page, year) => page.getByRole('grid', { name: `${year}년 기록한 날` });
const monthRows = (page) => page.getByRole('table', { name: '월별 기록' }).locator('tbody tr')
  .evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent).join(' ')));

test('a year at a glance: the year buttons stop at the stored years, totals, named and shaded days, months', async ({ page }) => {
  await openOverview(page, DAYS);
  await expect(page.getByRole('heading', { name: '2024년' })).toBeVisible();
  await expect(page.getByRole('button', { name: '다음 해' })).toBeDisabled();
  await expect(page.locator('#year-totals')).toHaveText(yearTotals(6, '50.0', '2024-12-31', '21.0'));
  const days = grid(page, 2024).getByRole('button');
  await expect(days).toHaveCount(6);
  const named = await days.evaluateAll((all) => all.map((b) => [b.getAttribute('aria-label'), b.className]));
  // Quarters of 0, 3, 5, 8, 13, 21 km: at most 3 km, 5 km, 13 km.
  expect(named.sort()).toEqual([
    [yearDay('2024-01-01', '3.0', 4), 'step-1'], [yearDay('2024-01-02', '0.0', 1), 'step-1'],
    [yearDay('2024-02-10', '5.0', 4), 'step-2'], [yearDay('2024-03-05', '8.0', 4), 'step-3'],
    [yearDay('2024-03-06', '13.0', 4), 'step-3'], [yearDay('2024-12-31', '21.0', 4), 'step-4'],
  ]);
  // Weeks are columns: 2024-01-01 is a Monday, the second row's first week.
  await expect(grid(page, 2024).getByRole('row').nth(2).getByRole('gridcell').first()).toHaveAccessibleName(yearDay('2024-01-01', '3.0', 4));
  await expect(grid(page, 2024).getByRole('gridcell', { name: '2024-01-03', exact: true })).toBeVisible();
  await expect(page.locator('#year-legend li')).toHaveText(legendSteps('3.0', '5.0', '13.0'));
  expect(await monthRows(page)).toEqual([monthRow(1, 2, '3.0'), monthRow(2, 1, '5.0'), monthRow(3, 2, '21.0'),
    ...[4, 5, 6, 7, 8, 9, 10, 11].map((m) => monthRow(m, 0, '0.0')), monthRow(12, 1, '21.0')]);

  // Back over the empty year to the one before it, and no further.
  await page.getByRole('button', { name: '이전 해' }).click();
  await expect(page.getByRole('heading', { name: '2022년' })).toBeVisible();
  await expect(page.getByRole('button', { name: '이전 해' })).toBeDisabled();
  await expect(page.getByRole('button', { name: '다음 해' })).toBeEnabled();
  await expect(page.locator('#year-totals')).toHaveText(yearTotals(2, '3.5', '2022-12-31', '2.0'));
  await expect(grid(page, 2022).getByRole('button')).toHaveCount(2);
  await page.getByRole('button', { name: '다음 해' }).click();
  await expect(page.getByRole('heading', { name: '2024년' })).toBeVisible();
});

test('the grid is one tab stop walked by day and week with the arrows, Home and End; Enter shows the day', async ({ page }) => {
  await openOverview(page, DAYS, { date: '2024-03-05' });
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label'));
  await page.locator('#year-before').focus();  // the button after it is disabled: Tab goes on to the grid
  await page.keyboard.press('Tab');
  expect(await focused()).toBe(yearDay('2024-03-05', '8.0', 4));
  const walkTo = [['ArrowDown', yearDay('2024-03-06', '13.0', 4)], ['ArrowDown', '2024-03-07'], ['ArrowRight', '2024-03-14'],
    ['ArrowUp', '2024-03-13'], ['Home', '2024-03-10'], ['End', '2024-03-16'], ['ArrowLeft', '2024-03-09'],
    ['Control+Home', yearDay('2024-01-01', '3.0', 4)], ['ArrowUp', yearDay('2024-01-01', '3.0', 4)], ['Home', yearDay('2024-01-01', '3.0', 4)],
    ['Control+End', yearDay('2024-12-31', '21.0', 4)], ['End', yearDay('2024-12-31', '21.0', 4)], ['ArrowLeft', '2024-12-24']];
  for (const [key, name] of walkTo) {
    await page.keyboard.press(key);
    expect(await focused(), key).toBe(name);
  }
  // Out of the grid and back: the last day reached is the tab stop.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  expect(await focused()).toBe('2024-12-24');
  for (const key of ['ArrowRight', 'Enter']) await page.keyboard.press(key);
  await expect(page.locator('#date')).toHaveValue('2024-12-31');
  await expect(page.locator('#route')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('#count')).toHaveText(countLine('2024-12-31', 4));
});

const spanCount = (page) => page.locator('#span-count');

async function setRange(page, first, last) {
  await page.getByLabel('기간 시작').fill(first);
  await page.getByLabel('기간 끝').fill(last);
}

// West, east, south and north bounds of the days' points, in degrees.
function boundsOf(days) {
  const points = days.flatMap((day) => day.points);
  const [lons, lats] = [points.map((p) => p.lon), points.map((p) => p.lat)];
  return [Math.min(...lons), Math.max(...lons), Math.min(...lats), Math.max(...lats)];
}

// Where the range schematic places a position, worked out from the days drawn: their bounds
// fitted into the canvas 20 pixels within its edges, centred, north up, a degree as long on both
// axes. Answers the canvas's pixels: { kx, ky, x0, y0 } for x = x0 + lon * kx, y = y0 - lat * ky.
function schematicPlace(days, [width, height]) {
  const [west, east, south, north] = boundsOf(days);
  const scale = Math.min((width - 40) / (east - west), (height - 40) / (north - south));
  return { kx: scale, ky: scale, x0: width / 2 - (west + east) / 2 * scale, y0: height / 2 + (south + north) / 2 * scale };
}

// A position on the range schematic, placed by `place`, in the window's pixels, with the colour
// the canvas has there.
function onSchematic(page, place, lat, lon) {
  return page.getByRole('img', { name: '기간 경로 모식도' }).evaluate((canvas, { x0, y0, kx, ky, la, lo }) => {
    const box = canvas.getBoundingClientRect();
    const [x, y] = [x0 + lo * kx, y0 - la * ky];
    const [r, g, b] = canvas.getContext('2d').getImageData(Math.round(x), Math.round(y), 1, 1).data;
    return { x: box.left + x * box.width / canvas.width, y: box.top + y * box.height / canvas.height,
      colour: '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('') };
  }, { ...place, la: lat, lo: lon });
}

// The range schematic's canvas size, in its own pixels.
function schematicSize(page) {
  return page.getByRole('img', { name: '기간 경로 모식도' }).evaluate((canvas) => [canvas.width, canvas.height]);
}

test('a range across years, the shortcuts, and a line picked on the schematic shows its day', async ({ page }) => {
  await openOverview(page, DAYS);
  const region = page.getByRole('region', { name: '기간 경로' });
  await expect(region.getByLabel('기간 시작')).toHaveValue('2024-01-01');
  await expect(region.getByLabel('기간 끝')).toHaveValue('2024-12-31');
  await expect(region.getByRole('img', { name: '기간 경로 모식도' })).toBeVisible();
  // Points on one meridian keep only their ends; a one-point day is a dot.
  await expect(spanCount(page)).toHaveText(spanLine(6, 6, 11));
  const cases = [
    [() => setRange(page, '2022-12-31', '2024-01-02'), '2022-12-31', '2024-01-02', spanLine(3, 3, 5)],
    [() => region.getByRole('button', { name: '전체' }).click(), '2022-12-30', '2024-12-31', spanLine(8, 8, 15)],
    [() => region.getByRole('button', { name: '이번 달' }).click(), '2024-12-01', '2024-12-31', spanLine(1, 1, 2)],
    [() => region.getByRole('button', { name: '올해' }).click(), '2024-01-01', '2024-12-31', spanLine(6, 6, 11)],
    [() => setRange(page, '2023-01-01', '2023-12-31'), '2023-01-01', '2023-12-31', NO_SPAN_DAYS],
    [() => setRange(page, '2024-03-01', '2024-02-01'), '2024-03-01', '2024-02-01', SPAN_REVERSED],
  ];
  for (const [act, first, last, count] of cases) {
    await act();
    await expect(region.getByLabel('기간 시작')).toHaveValue(first);
    await expect(region.getByLabel('기간 끝')).toHaveValue(last);
    await expect(spanCount(page), `${first}..${last}`).toHaveText(count);
  }
  // The shortcuts of the shown year: its latest month holding a stored day, the whole year.
  await page.getByRole('button', { name: '이전 해' }).click();
  await region.getByRole('button', { name: '이번 달' }).click();
  await expect(region.getByLabel('기간 시작')).toHaveValue('2022-12-01');
  await expect(spanCount(page)).toHaveText(spanLine(2, 2, 4));

  await region.getByRole('button', { name: '전체' }).click();
  await expect(spanCount(page)).toHaveText(spanLine(8, 8, 15));
  // On the 10th of February's line, and halfway between it and the next (about 14 pixels from each).
  await region.getByRole('img', { name: '기간 경로 모식도' }).scrollIntoViewIfNeeded();
  const place = schematicPlace(DAYS, await schematicSize(page));
  const between = await onSchematic(page, place, 37.52, 127.025);
  await page.mouse.click(between.x, between.y);
  await expect(page.locator('#overview')).toHaveAttribute('aria-pressed', 'true');
  const line = await onSchematic(page, place, 37.52, 127.02);
  expect(line.colour, 'the line\'s pixel against the background').not.toBe(SCHEMATIC.background);
  await page.mouse.click(line.x, line.y);
  await expect(page.locator('#date')).toHaveValue('2024-02-10');
  await expect(page.locator('#route')).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('#count')).toHaveText(countLine('2024-02-10', 4));
});

// Days of many points that wander up to a few pixels either side of their way, so that the
// drawing leaves most points out.
function wandering(dates, { count = 1500, seed = 21, spread = 0.0001 } = {}) {
  const rand = random(seed);
  return dates.map((date, d) => ({
    date,
    points: Array.from({ length: count }, (_, i) => ({
      // A pause of ten minutes halfway splits the day into two runs.
      ms: seoul(date, '08:00:00') + i * 10000 + (i >= count / 2 ? 600000 : 0),
      lat: +(37.5 + d * 0.004 + Math.sin(i / 9 + d) * spread * rand() + 0.01 * Math.sin(i / 300)).toFixed(6),
      lon: +(127 + 0.05 * i / count + (rand() - 0.5) * spread).toFixed(6),
      region: '지역', road: '', lot: '',
    })),
  }));
}

test('at the drawn scale the simplified lines stay within a pixel of a full drawing of the same days', async ({ page }) => {
  const days = wandering(['2024-05-01', '2024-05-02', '2024-05-03']);
  await openOverview(page, days, { date: '2024-05-01' });
  await setRange(page, '2024-05-01', '2024-05-03');
  await expect(spanCount(page)).toHaveText(/^3일 · 경로 6개 · 지점 [\d,]+개$/);
  const drawn = Number((await spanCount(page).textContent()).match(/지점 ([\d,]+)개/)[1].replace(/,/g, ''));
  expect(drawn).toBeLessThan(4500 / 3);
  const place = schematicPlace(days, await schematicSize(page));
  const apart = await page.getByRole('img', { name: '기간 경로 모식도' }).evaluate((canvas, { list, background, line, place }) => {
    // Every point of every day, placed where they belong and painted as the range is, on a canvas of its own.
    const { x0, y0, kx, ky } = place;
    const full = Object.assign(document.createElement('canvas'), { width: canvas.width, height: canvas.height });
    const g = full.getContext('2d');
    g.fillStyle = background;
    g.fillRect(0, 0, full.width, full.height);
    g.strokeStyle = line;
    g.lineWidth = 1;
    g.beginPath();
    for (const { points } of list) {
      points.forEach((p, i) => {
        const [x, y] = [x0 + p.lon * kx, y0 - p.lat * ky];
        if (i === 0 || p.ms - points[i - 1].ms > 360000) g.moveTo(x, y);
        else g.lineTo(x, y);
      });
    }
    g.stroke();
    // Ink: a quarter or more of the line's colour over the background, by their green.
    const green = (hex) => parseInt(hex.slice(3, 5), 16);
    const inked = green(background) - (green(background) - green(line)) / 4;
    const ink = (c) => {
      const { data } = c.getContext('2d').getImageData(0, 0, c.width, c.height);
      return Uint8Array.from({ length: data.length / 4 }, (_, i) => data[4 * i + 1] <= inked);
    };
    const [a, b] = [ink(canvas), ink(full)];
    const w = canvas.width;
    // Ink of one drawing with no ink of the other within a pixel (its 3x3 neighbourhood).
    const alone = (one, other) => {
      let n = 0;
      one.forEach((v, i) => {
        if (!v) return;
        const [x, y] = [i % w, Math.floor(i / w)];
        for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) if (other[(y + dy) * w + x + dx]) return;
        n += 1;
      });
      return n;
    };
    return { drawn: alone(a, b), full: alone(b, a), ink: a.reduce((s, v) => s + v, 0) };
  }, { list: days, background: SCHEMATIC.background, line: SCHEMATIC.line, place });
  expect(apart.ink).toBeGreaterThan(1000);
  expect(apart).toEqual({ drawn: 0, full: 0, ink: apart.ink });
});

test('with a map key the range is polylines fitted to it, within 5 vertices per pixel of width; a clicked line shows its day', async ({ page }) => {
  // Two hundred days along one wandering way, each a little apart, and the two years' days.
  const way = wandering(Array.from({ length: 200 }, (_, i) => new Date(Date.UTC(2021, 0, 1 + i)).toISOString().slice(0, 10)),
    { count: 60, spread: 0.004 }).map(({ date, points }, i) => ({ date, points: points.map((p) => ({ ...p, lat: p.lat - i * 0.004 + 0.3 })) }));
  const naver = await openOverview(page, [...way, ...DAYS], { key: 'test-key' });
  await expect.poll(() => naver.loaded(), { message: 'the map provider\'s script loaded' }).toBe(true);
  await page.getByRole('button', { name: '전체' }).click();
  await expect(spanCount(page)).toHaveText(/^208일 · 경로 /);
  // Fitted to the days' bounds, as far as their outlines keep them: an outline leaves out what bends
  // its day's line less than a thousandth of the day's extent, and rounds to a 16,000th of it.
  const [west, east, south, north] = boundsOf([...way, ...DAYS]);
  const [call, [[fitSouth, fitWest], [fitNorth, fitEast]], margin] = (await naver.calls('fitBounds')).at(-1);
  expect([call, margin]).toEqual(['fitBounds', { top: 32, right: 32, bottom: 32, left: 32 }]);
  const extent = (day) => {
    const [dayWest, dayEast, daySouth, dayNorth] = boundsOf([day]);
    return Math.max(dayEast - dayWest, dayNorth - daySouth);
  };
  const within = Math.max(...[...way, ...DAYS].map(extent)) * (1 / 1000 + 1 / 16000);
  const apart = [fitSouth - south, fitWest - west, fitNorth - north, fitEast - east].map(Math.abs);
  expect(Math.max(...apart), 'the fitted bounds from the days\' bounds, in degrees').toBeLessThanOrEqual(within);
  const live = await naver.live('span-map');
  const vertices = live.paths.reduce((sum, line) => sum + line.path.length, 0);
  await expect(spanCount(page)).toHaveText(spanLine(208, live.paths.length, vertices.toLocaleString('ko-KR')));
  const width = await page.locator('#span-map').evaluate((area) => area.clientWidth);
  const unthinned = await page.evaluate(() => spanView.traces.reduce((sum, trace) => sum + trace.xy.length / 2, 0));
  expect(unthinned).toBeGreaterThan(5 * width);
  expect(vertices).toBeLessThanOrEqual(5 * width);
  const each = (value) => live.paths.map(() => value);
  expect(live.paths.map((line) => [line.strokeColor, line.strokeWeight]), 'colour and weight of each line').toEqual(each(['#10a06c', 3]));
  expect((await naver.calls('Polyline')).slice(-live.paths.length).map((c) => c[1].clickable), 'each line clickable').toEqual(each(true));
  // A click on the line of 2024-03-06 (alone on its meridian) shows that day.
  const n = live.paths.findIndex((line) => line.path.every(([, lon]) => Math.abs(lon - 127.04) < 1e-9));
  expect(n, 'the index of the line along 127.04').toBeGreaterThanOrEqual(0);
  await naver.clickLine('span-map', n, 37.55, 127.04);
  await expect(page.locator('#date')).toHaveValue('2024-03-06');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-06', 4));
});

const HOME = { region: '서울특별시 중구 태평로1가', road: '서울특별시 중구 세종대로 110', lot: '태평로1가 31' };
const CAFE = { region: '서울특별시 성동구 성수동1가', road: '서울특별시 성동구 뚝섬로 273', lot: '성수동1가 685' };

test('the stays of a range grouped by place, most days first, each searching its place', async ({ page }) => {
  // Each stay lasts a minute longer than its points at the place: the walk's first point is there too.
  const days = [walk('2024-04-01', 2, { stay: 20, place: HOME }), walk('2024-04-02', 2, { stay: 20, place: HOME }),
    walk('2024-04-03', 2, { stay: 60, place: CAFE }), walk('2024-04-04', 2, { stay: 30, place: CAFE }),
    walk('2024-04-05', 2, { stay: 20, place: HOME }), walk('2024-04-20', 2)];
  await openOverview(page, days, { date: '2024-04-01' });
  const list = page.getByRole('list', { name: '자주 머문 곳' });
  // Each place's own button, and beside it the one asking for the days at it.
  const places = list.getByRole('button').filter({ hasNotText: SPOT_DAYS });
  await expect(places).toHaveText([hauntLine(3, 1, 3, HOME.road), hauntLine(2, 1, 32, CAFE.road)]);
  await expect(list.getByRole('button', { name: SPOT_DAYS })).toHaveCount(2);
  await setRange(page, '2024-04-03', '2024-04-20');
  await expect(places).toHaveText([hauntLine(2, 1, 32, CAFE.road), hauntLine(1, 0, 21, HOME.road)]);
  await setRange(page, '2024-04-20', '2024-04-20');
  await expect(list.getByRole('listitem')).toHaveText([NO_STAYS]);
  await setRange(page, '2024-04-01', '2024-04-30');
  await places.nth(1).click();
  await expect(page.getByRole('searchbox', { name: '기록 검색' })).toHaveValue('서울특별시 성동구 뚝섬로 273');
  await expect(page.getByRole('searchbox', { name: '기록 검색' })).toBeFocused();
  await expect(page.locator('#results-count')).toHaveText(foundIn(2));
});

test('the tab opens where the history is: the date\'s year when it holds a day, else the newest one', async ({ page }) => {
  // The date field starts on today, 2025-01-10, a year without a stored day.
  await openOverview(page, DAYS, { date: '' });
  await expect(page.getByRole('heading', { name: '2024년' })).toBeVisible();
  await expect(page.locator('#year-totals')).toHaveText(yearBegins(6));
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await page.locator('#date').fill('2022-12-31');
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  await expect(page.getByRole('heading', { name: '2022년' })).toBeVisible();
  await expect(grid(page, 2022)).toBeVisible();
  // Moved, while the tab shows, to a year without a day: one line in place of the grid, totals and bars.
  await page.locator('#date').fill('2023-06-01');
  await expect(page.getByRole('heading', { name: '2023년' })).toBeVisible();
  await expect(page.locator('#year-totals')).toHaveText(noDaysIn(2023));
  await expect(grid(page, 2023)).toBeHidden();
  await expect(page.locator('#month-bars')).toBeHidden();
  await expect(page.getByRole('table', { name: '월별 기록' })).toBeHidden();
  // A day deleted while another tab shows: the year is drawn anew when the tab opens again.
  await page.locator('#date').fill('2024-03-06');
  await expect(page.locator('#year-totals')).toHaveText(yearBegins(6));
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '지우기', exact: true }).click();
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  await expect(page.locator('#year-totals')).toHaveText(yearBegins(5));
});

test('with no stored day the tab says only how to bring some', async ({ page }) => {
  await page.clock.setFixedTime(seoul('2025-01-10', '12:00:00'));
  await page.goto('/');
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  const pane = page.locator('#overview-pane');
  await expect(pane).toHaveText(OVERVIEW_EMPTY, { useInnerText: true });
  await expect(pane.getByRole('heading')).toHaveCount(0);
  await expect(pane.getByRole('button')).toHaveCount(0);
});

test('phone mode shows its own tabs, without the year view', async ({ page, phone }) => {
  await phone.open({ options: { enabled: true } });
  const tab = (name) => page.getByRole('button', { name, exact: true });
  for (const name of TABS.phone) await expect(tab(name), name).toBeVisible();
  for (const name of TABS.browser.filter((one) => !TABS.phone.includes(one))) await expect(tab(name), name).toHaveCount(0);
});
