// "이곳에 있었던 날": every stored day with a point within a radius of a spot, asked from a
// point's detail and from the stays, with the time inside each day, the months, the visit log as
// CSV (read back by Python's csv) and the day a button shows.
import { readFileSync } from 'node:fs';
import { test, expect, seoul } from './support/fixtures.mjs';
import { openWithStored, showDate, selectedRows } from './support/view.mjs';
import { tool, collectDownloads } from './support/tools.mjs';
import {
  INDEX_BUILT, SPOT_DAYS, visitsLine, visitDay, VISIT_LOG_HEADER, visitLogName, UNNAMED, fromGpx, countLine,
} from '../../toolkit/page-texts.mjs';
import { gpxTrackText } from '../../toolkit/elsewhere-files.mjs';

// A spot `metres` away from `spot` towards a bearing (degrees from north), on the flat: at these
// distances it is the haversine distance to a centimetre.
const PER_DEGREE = 6371008.8 * Math.PI / 180;
function away(spot, metres, bearing) {
  const rad = bearing * Math.PI / 180;
  return { lat: spot.lat + metres * Math.cos(rad) / PER_DEGREE,
    lon: spot.lon + metres * Math.sin(rad) / (PER_DEGREE * Math.cos(spot.lat * Math.PI / 180)) };
}

const point = (date, time, where, k) => ({ ms: seoul(date, time), ...where, region: `지역 ${k}`, road: `도로 ${k}`, lot: `지번 ${k}` });

// The inside rule, one radius a row, each at a spot of its own (5 km from the next) and in a month
// of its own: its days with points at 0.5 R, R - 1 m and R + 60 m; an interval of 31 minutes;
// points on both sides of Seoul's midnight; a day only beyond the radius. [radius, month]
const RADII = [[50, '2024-01'], [100, '2024-02'], [250, '2024-03'], [500, '2024-04']];
function daysFor(radius, month, k) {
  const spot = { lat: 37.45 + 0.05 * k, lon: 127.05 };
  const [half, edge, beyond] = [radius / 2, radius - 1, radius + 60];
  const on = (day, rows) => ({ date: `${month}-${day}`,
    points: rows.map(([time, metres, bearing], i) => point(`${month}-${day}`, time, away(spot, metres, bearing), i)) });
  return { spot, days: [
    // 08:50 at the spot, then 0.5 R, R - 1 m, R + 60 m and 0.5 R: 20 minutes inside, 08:50–09:30.
    on('05', [['08:50:00', 0, 0], ['09:00:00', half, 0], ['09:10:00', edge, 90], ['09:20:00', beyond, 180], ['09:30:00', half, 270]]),
    // Beyond the radius first; then 31 minutes between two points inside, left out: 9 minutes.
    on('06', [['09:50:00', beyond, 0], ['10:00:00', half, 270], ['10:31:00', half, 270], ['10:40:00', half, 270]]),
    // An hour of a point a minute (as many as the index keeps apart, cell by cell), then beyond.
    on('07', [...Array.from({ length: 60 }, (_, m) => [`14:${String(m).padStart(2, '0')}:00`, half * (m % 3) / 2, 180 + 22.5 * (m % 8)]),
      ['15:00:00', beyond, 90]]),
    // Across midnight: 5 minutes on the 10th, 15 on the 11th.
    on('10', [['23:50:00', half, 180], ['23:55:00', half, 180]]),
    on('11', [['00:05:00', half, 180], ['00:20:00', half, 180]]),
    // Only beyond the radius: not a day at the spot.
    on('12', [['12:00:00', beyond, 45], ['12:10:00', beyond + 40, 45]]),
  ] };
}
const CASES = RADII.map(([radius, month], k) => ({ radius, month, ...daysFor(radius, month, k) }));
// A day from elsewhere 40 m east of the 100 m spot, whose points borrow no address (no point the
// phone recorded lies within 30 m of them).
const TRACK = ['11:00:00', '11:03:00'].map((time) => ({ ...away(CASES[1].spot, 40, 90), ms: seoul('2024-02-20', time) }));

function expected({ radius, month }, withTrack) {
  const days = [visitDay(`${month}-11`, '00:05', '00:20', '15분'), visitDay(`${month}-10`, '23:50', '23:55', '5분'),
    visitDay(`${month}-07`, '14:00', '14:59', '59분'), visitDay(`${month}-06`, '10:00', '10:40', '9분'),
    visitDay(`${month}-05`, '08:50', '09:30', '20분')];
  if (withTrack) days.unshift(visitDay('2024-02-20', '11:00', '11:03', '3분'));
  const total = withTrack ? '1시간 51분' : '1시간 48분';
  return { count: visitsLine(radius, days.length, total), days,
    months: [[month, `${days.length}일`, total]] };
}

// The days at the spot of the shown day's first point, from its detail.
async function askFromDetail(page, date) {
  await showDate(page, date);
  await page.locator('#rows tr').first().getByRole('button').click();
  await page.locator('#detail').getByRole('button', { name: SPOT_DAYS }).click();
}

const visitDays = (page) => page.locator('#visit-days').getByRole('button');

async function expectAnswer(page, { count, days, months }) {
  await expect(page.locator('#visits-count')).toHaveText(count);
  await expect(visitDays(page)).toHaveText(days);
  await expect(page.locator('#visit-months-rows tr')).toHaveCount(months.length);
  for (const [k, cells] of months.entries()) await expect(page.locator('#visit-months-rows tr').nth(k).locator('td')).toHaveText(cells);
}

test('the inside rule, radius by radius: within it always, up to R - 1 m, never 60 m beyond; long intervals and midnight', async ({ page }) => {
  test.setTimeout(60_000);
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await openWithStored(page, CASES.flatMap((c) => c.days));
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  await page.locator('#zip').setInputFiles({ name: 'walk.gpx', mimeType: 'application/gpx+xml', buffer: Buffer.from(gpxTrackText([TRACK])) });
  await expect(page.locator('#status')).toHaveText(fromGpx(1));
  await expect(page.locator('#rows tr').first().locator('td').nth(2)).toHaveText('');

  for (const [k, one] of CASES.entries()) {
    await askFromDetail(page, `${one.month}-05`);
    await expect(page.locator('#visits')).toBeVisible();
    // 100 m at first; then the radius last chosen.
    await expect(page.locator('#visit-radius')).toHaveValue(String(k ? CASES[k - 1].radius : 100));
    await page.getByLabel('반경').selectOption(String(one.radius));
    await expectAnswer(page, expected(one, k === 1));
  }
});

test('a day picked shows with its first point inside selected; the visit log as CSV, read back by Python', async ({ page }) => {
  const [one] = CASES;
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await openWithStored(page, one.days);
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  await askFromDetail(page, `${one.month}-05`);
  await page.getByLabel('반경').selectOption('50');
  await expectAnswer(page, expected(one, false));

  await visitDays(page).filter({ hasText: `${one.month}-06` }).click();
  await expect(page.locator('#count')).toHaveText(countLine(`${one.month}-06`, 4));
  await expect.poll(() => selectedRows(page)).toEqual([1]);
  await expect(page.locator('#visits')).toBeVisible();

  const downloads = collectDownloads(page);
  await page.getByRole('button', { name: 'CSV로 저장' }).click();
  await expect.poll(() => downloads.length).toBe(1);
  expect(downloads[0].suggestedFilename()).toBe(visitLogName(UNNAMED));
  const path = test.info().outputPath('visits.csv');
  await downloads[0].saveAs(path);
  const bytes = readFileSync(path);
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  expect(bytes.toString('utf8').split('\r\n').length).toBe(7);
  expect(bytes.toString('utf8').replaceAll('\r\n', '')).not.toContain('\n');
  const rows = JSON.parse(tool('python3', ['-c',
    'import csv,json,sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))))', path]));
  expect(rows).toEqual([VISIT_LOG_HEADER, [`${one.month}-05`, '08:50', '09:30', '20'],
    [`${one.month}-06`, '10:00', '10:40', '9'], [`${one.month}-07`, '14:00', '14:59', '59'], [`${one.month}-10`, '23:50', '23:55', '5'],
    [`${one.month}-11`, '00:05', '00:20', '15']]);
});

// Years at one spot: more days than the first group the answer paints with its first line. The
// others follow; one beyond the first group shows its own day, and the log holds every day. The
// dates come from the days' numbers, across leap years and century days alike.
test('hundreds of days at a spot: every one listed in order, one beyond the first shown, each in the log', async ({ page }) => {
  test.setTimeout(60_000);
  const spot = { lat: 37.55, lon: 126.98 };
  const dates = Array.from({ length: 450 }, (_, k) => new Date(Date.UTC(2023, 11, 1) - k * 3 * 86400000).toISOString().slice(0, 10));
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await openWithStored(page, dates.map((date) => ({ date, points: [point(date, '07:00:00', spot, 1), point(date, '07:10:00', away(spot, 20, 0), 2)] })));
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  await askFromDetail(page, dates[0]);
  await expect(page.locator('#visits-count')).toHaveText(visitsLine(100, 450, '75시간 0분'));
  await expect(visitDays(page)).toHaveCount(450);
  await expect(visitDays(page)).toHaveText(dates.map((date) => visitDay(date, '07:00', '07:10', '10분')));

  await visitDays(page).nth(321).click();
  await expect(page.locator('#count')).toHaveText(countLine(dates[321], 2));
  await expect.poll(() => selectedRows(page)).toEqual([0]);

  const downloads = collectDownloads(page);
  await page.getByRole('button', { name: 'CSV로 저장' }).click();
  await expect.poll(() => downloads.length).toBe(1);
  const path = test.info().outputPath('visits.csv');
  await downloads[0].saveAs(path);
  const rows = JSON.parse(tool('python3', ['-c',
    'import csv,json,sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))))', path]));
  expect(rows).toEqual([VISIT_LOG_HEADER, ...dates.toReversed().map((date) => [date, '07:00', '07:10', '10'])]);
});

test('a day\'s number is its date, as Date counts it, over four centuries', async ({ page }) => {
  await page.goto('/');
  const wrong = await page.evaluate(() => {
    const found = [];
    for (let day = -25567; day <= 120000 && found.length < 5; day++) {
      if (dateOf(day) !== new Date(day * 86400000).toISOString().slice(0, 10)) found.push(day);
    }
    return found;
  });
  expect(wrong).toEqual([]);
});
