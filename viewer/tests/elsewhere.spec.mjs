// Years recorded elsewhere, imported as a user does it, through "기록 가져오기": Google's Timeline
// exports of every kind and GPX tracks become days of their Seoul dates, fill only dates without
// the phone's own record, merge by the second, borrow the nearest recorded address, and a bad
// or cancelled file leaves the store as it was.
import { writeFileSync } from 'node:fs';
import { test, expect, seoul, point } from './support/fixtures.mjs';
import * as F from '../../toolkit/elsewhere-files.mjs';
import { zip } from '../../toolkit/zip.mjs';
import {
  importFailed, countLine, NO_RECORDS, UNKNOWN_KIND, foundIn, fromGoogle, fromGpx, fromKml, fromGeojson, keptApp, skipped, NOTHING_NEW,
  SOURCES, BORROWED, restored, CUT_SHORT, IMPORT_CANCELLED, noTimedPoint, namesAdded,
} from '../../toolkit/page-texts.mjs';
import { storedDays, importDays, showDate, countStored, pageDays } from './support/view.mjs';

const D1 = '2019-05-04';
const D2 = '2019-05-05';
const A = { lat: 37.5665123, lon: 126.9780456 };
const B = { lat: 37.5511694, lon: 126.9882266 };
const at = (place, date, time) => ({ ...place, ms: seoul(date, time) });

function write(name, data) {
  const path = test.info().outputPath(name);
  writeFileSync(path, data);
  return path;
}

async function choose(page, name, data) {
  await page.locator('#zip').setInputFiles(write(name, data));
}

const bare = (place, ms) => [ms, place.lat, place.lon, '', '', '', undefined];

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
});

// Each kind of file, told apart by its content (names that say otherwise), into an empty store.
const CITY = { ...B, name: '남산서울타워', address: '서울특별시 용산구 남산공원길 105' };
const E7 = (p) => ({ lat: F.e7(p.lat) / 1e7, lon: F.e7(p.lon) / 1e7 });
const KINDS = [
  { kind: 'the phone\'s Timeline.json', name: 'export.gpx', says: fromGoogle(2) + skipped(1) + namesAdded(1),
    data: F.timelineText({
      semanticSegments: [
        // A visit across Seoul's midnight gives a point on each date.
        F.timeline.visit(A, seoul(D1, '23:50:00'), seoul(D2, '00:20:00')),
        F.timeline.path([at(A, D2, '08:00:00'), at(B, D2, '08:00:30')]),
        // An activity without its start's place: that end is left out and counted.
        F.timeline.activity(null, B, seoul(D2, '09:00:00'), seoul(D2, '09:30:00')),
      ],
      // A raw position written in Los Angeles' zone lands on its Seoul date.
      rawSignals: [F.timeline.position({ ...A, ms: seoul(D2, '10:00:00') }, -420), F.timeline.wifiScan(seoul(D2, '10:00:01'))],
      userLocationProfile: F.timeline.profile(A),
    }, ['userLocationProfile', 'rawSignals', 'semanticSegments']),
    days: [[D1, [bare(A, seoul(D1, '23:50:00'))]],
      [D2, [bare(A, seoul(D2, '00:20:00')), bare(A, seoul(D2, '08:00:00')), bare(B, seoul(D2, '08:00:30')),
        bare(B, seoul(D2, '09:30:00')), bare(A, seoul(D2, '10:00:00'))]]] },
  { kind: 'the iPhone\'s location-history.json', name: 'Records.json', says: fromGoogle(1),
    data: F.iosText([F.ios.path(seoul(D1, '09:00:00'), seoul(D1, '11:00:00'), [{ ...A, minutes: 0 }, { ...B, minutes: 90 }])]),
    days: [[D1, [bare(A, seoul(D1, '09:00:00')), bare(B, seoul(D1, '10:30:00'))]]] },
  { kind: 'Takeout\'s Records.json, old and new times', name: 'location.json', says: fromGoogle(1),
    data: JSON.stringify({ locations: [F.record(at(A, D1, '07:00:00'), true), F.record(at(B, D1, '07:01:00'))] }),
    days: [[D1, [bare({ lat: F.e7(A.lat) / 1e7, lon: F.e7(A.lon) / 1e7 }, seoul(D1, '07:00:00')),
      bare({ lat: F.e7(B.lat) / 1e7, lon: F.e7(B.lon) / 1e7 }, seoul(D1, '07:01:00'))]]] },
  { kind: 'a Takeout ZIP of Semantic months in folders of another language', name: 'takeout.zip', says: fromGoogle(1),
    data: zip([{ name: 'Takeout/위치 기록/Semantic Location History/2019/2019_MAY.json',
      data: F.semanticText([F.semantic.placeVisit(CITY, seoul(D1, '12:00:00'), seoul(D1, '13:00:00'))]) },
    { name: 'Takeout/archive_browser.html', data: '<html></html>' }]),
    days: [[D1, ['12:00:00', '13:00:00'].map((time) => [seoul(D1, time), F.e7(B.lat) / 1e7, F.e7(B.lon) / 1e7,
      CITY.name, CITY.address, '', undefined])]] },
  // As Google sends it: Records.json beside the Semantic months and other files; a second both hold is one point, the named one.
  { kind: 'a Takeout ZIP of Records.json and Semantic months in Korean folders', name: 'takeout-20240101T000000Z-001.zip', says: fromGoogle(2),
    data: zip([{ name: 'Takeout/archive_browser.html', data: '<html></html>' },
      { name: 'Takeout/위치 기록/Records.json', data: F.recordsText([at(A, D1, '11:59:59'), at(A, D1, '12:00:00'), at(A, D2, '07:00:00')]) },
      { name: 'Takeout/위치 기록/Semantic Location History/2019/2019_MAY.json',
        data: F.semanticText([F.semantic.placeVisit(CITY, seoul(D1, '12:00:00'), seoul(D1, '13:00:00'))]) },
      { name: 'Takeout/위치 기록/Settings.json', data: '{"deviceSettings": []}' }]),
    days: [[D1, [bare(E7(A), seoul(D1, '11:59:59')), ...['12:00:00', '13:00:00'].map((time) => [seoul(D1, time), E7(B).lat, E7(B).lon,
      CITY.name, CITY.address, '', undefined])]], [D2, [bare(E7(A), seoul(D2, '07:00:00'))]]] },
  { kind: 'a Takeout ZIP of Records.json alone', name: 'takeout.zip', says: fromGoogle(1),
    data: zip([{ name: 'Takeout/위치 기록/Records.json', data: F.recordsText([at(B, D1, '07:00:00')]) }]),
    days: [[D1, [bare(E7(B), seoul(D1, '07:00:00'))]]] },
  { kind: 'GPX 1.0 with a point without time', name: 'Timeline.json', says: fromGpx(1) + skipped(1), source: 'gpx',
    data: F.gpxTrackText([[at(A, D1, '06:00:00'), A, at(B, D1, '06:10:00')]], { version: '1.0' }),
    days: [[D1, [bare(A, seoul(D1, '06:00:00')), bare(B, seoul(D1, '06:10:00'))]]] },
  { kind: 'GPX of waypoints, as gpsbabel writes a table', name: 'points.gpx', says: fromGpx(1), source: 'gpx',
    data: F.gpxTrackText([], { waypoints: [at(A, D1, '06:00:00'), at(B, D1, '06:10:00')] }),
    days: [[D1, [bare(A, seoul(D1, '06:00:00')), bare(B, seoul(D1, '06:10:00'))]]] },
  // Timeline's day as KML: a stay (named) until a walk, whose line ends where the next day begins.
  { kind: 'KML as Timeline gave a day', name: 'history-2019-05-04.kml', says: fromKml(2), source: 'kml',
    data: F.kmlText({ placemarks: [{ point: CITY, span: [seoul(D1, '21:00:00'), seoul(D1, '23:30:00')], name: CITY.name, address: CITY.address },
      { line: [CITY, A], span: [seoul(D1, '23:30:00'), seoul(D2, '00:10:00')], name: 'Walking' }] }),
    days: [[D1, [[seoul(D1, '21:00:00'), B.lat, B.lon, CITY.name, CITY.address, '', undefined],
      [seoul(D1, '23:30:00'), B.lat, B.lon, CITY.name, CITY.address, '', undefined]]],
    [D2, [bare(A, seoul(D2, '00:10:00'))]]] },
  { kind: 'KML of a gx:Track', name: 'track.kml', says: fromKml(1), source: 'kml',
    data: F.kmlText({ tracks: [[at(A, D1, '07:00:00'), at(B, D1, '07:00:30')]] }),
    days: [[D1, [bare(A, seoul(D1, '07:00:00')), bare(B, seoul(D1, '07:00:30'))]]] },
  { kind: 'GeoJSON of timed points', name: 'export.geojson', says: fromGeojson(1), source: 'geojson',
    data: F.geojsonText([at(A, D1, '08:00:00'), at(B, D1, '08:00:05')], (p) => ({ timestamp: p.ms / 1000 })),
    days: [[D1, [bare(A, seoul(D1, '08:00:00')), bare(B, seoul(D1, '08:00:05'))]]] },
];
for (const { kind, name, data, says, source = 'google', days: expected } of KINDS) {
  test(`${kind} becomes days of its Seoul dates, with no workbook and its source named`, async ({ page }) => {
    await choose(page, name, data);
    await expect(page.locator('#status')).toHaveText(says);
    expect(await pageDays(page)).toEqual(expected.map(([date, points]) => ({ date, sources: [source], workbook: false, points })));
    const [newest, points] = expected.at(-1);
    await expect(page.locator('#date')).toHaveValue(newest);
    await expect(page.locator('#count')).toHaveText(countLine(newest, points.length) + SOURCES[source]);
    await expect(page.locator('#download')).toBeHidden();
  });
}

test('the phone\'s own days stay; the same file twice writes nothing; an overlapping export fills in; a later archive replaces', async ({ page }) => {
  // The phone's day, far from the tracks below: no address is borrowed here.
  const away = { lat: 37.4, lon: 127.3 };
  await importDays(page, { [D1]: [point(D1, '08:00:00', away), point(D1, '19:00:00', away)] });
  const phone = (await pageDays(page))[0];
  // The track's day is given out of order, two points in one second: the second import knows it all the same.
  const track = F.gpxTrackText([[at(A, D1, '10:00:00'), at(B, D2, '10:05:00'), at(A, D2, '10:00:00'), { ...B, ms: seoul(D2, '10:05:00') + 400 }]]);
  await choose(page, 'track.gpx', track);
  await expect(page.locator('#status')).toHaveText(fromGpx(1) + keptApp(1));
  expect((await pageDays(page))[0]).toEqual(phone);

  await choose(page, 'track.gpx', track);
  await expect(page.locator('#status')).toHaveText(NOTHING_NEW + keptApp(1));
  const once = await storedDays(page);

  // Google's export of the same day: the second at 10:05 is one point, 10:05:00.400 included.
  const google = F.timelineText({ semanticSegments: [F.timeline.path([at(B, D2, '10:05:00'), { ...B, ms: seoul(D2, '10:05:00') + 400 },
    at(A, D2, '11:00:00')])] });
  await choose(page, 'Timeline.json', google);
  await expect(page.locator('#status')).toHaveText(fromGoogle(1));
  expect((await pageDays(page))[1]).toEqual({ date: D2, sources: ['gpx', 'google'], workbook: false,
    points: [bare(A, seoul(D2, '10:00:00')), bare(B, seoul(D2, '10:05:00')), bare(A, seoul(D2, '11:00:00'))] });
  await expect(page.locator('#count')).toHaveText(countLine(D2, 3) + SOURCES.gpx + SOURCES.google);
  expect(once).not.toEqual(await storedDays(page));

  // The phone's own record of that date, later, takes its place whole.
  await importDays(page, { [D2]: [point(D2, '07:00:00')] }, 'phone.zip');
  await expect(page.locator('#count')).toHaveText(countLine(D2, 1));
  await expect(page.locator('#download')).toBeVisible();
  expect((await pageDays(page))[1]).toMatchObject({ date: D2, sources: undefined, workbook: true });
});

// Google's home and work, of each kind of its exports: where the profile puts them, else at the
// place most visited as such. [kind, file, where 집 goes, where 회사 goes]
const C = { lat: 37.5796212, lon: 126.9770162 };
const LABELLED = [
  ['the phone\'s Timeline.json', 'Timeline.json', F.timelineText({ semanticSegments: [
    F.timeline.visit(B, seoul(D1, '09:00:00'), seoul(D1, '09:30:00'), 540, 'HOME'),
    F.timeline.visit(C, seoul(D1, '10:00:00'), seoul(D1, '18:00:00'), 540, 'INFERRED_WORK'),
    F.timeline.visit(B, seoul(D2, '10:00:00'), seoul(D2, '18:00:00'), 540, 'WORK'),
    F.timeline.visit(C, seoul(D2, '19:00:00'), seoul(D2, '19:30:00'), 540, 'INFERRED_WORK')],
  userLocationProfile: F.timeline.profile(A) }), A, C],
  ['the iPhone\'s location-history.json', 'location-history.json', F.iosText([F.ios.visit(A, seoul(D1, '07:00:00'), seoul(D1, '08:00:00'), 'Inferred Home'),
    F.ios.visit(B, seoul(D1, '09:00:00'), seoul(D1, '18:00:00'), 'Work')]), A, B],
  ['a Takeout ZIP of Semantic months', 'takeout.zip', zip([{ name: 'Takeout/Location History/Semantic Location History/2019/2019_MAY.json',
    data: F.semanticText([F.semantic.placeVisit({ ...B, name: '집', address: '주소', type: 'TYPE_HOME' }, seoul(D1, '07:00:00'), seoul(D1, '08:00:00'))]) }]), B, null],
];
const placed = (name, { lat, lon }, radius = 100) => ({ name, lat, lon, radius });
const near = (found) => found.map(({ name, lat, lon, radius }) => ({ name, lat: +lat.toFixed(6), lon: +lon.toFixed(6), radius }));

for (const [kind, name, data, home, work] of LABELLED) {
  test(`${kind}: Google's home and work become "집" and "회사" once, never over a name that is there`, async ({ page }) => {
    const names = [placed('집', home), ...(work ? [placed('회사', work)] : [])];
    await choose(page, name, data);
    await expect(page.locator('#status')).toHaveText(new RegExp(`가져왔습니다\\.${namesAdded(names.length)}$`));
    expect(near(await page.evaluate(() => readNamedPlaces()))).toEqual(near(names));
    await choose(page, name, data);
    await expect(page.locator('#status')).toHaveText(NOTHING_NEW);
    expect(await countStored(page, 'named')).toBe(names.length);
  });
}

test('a name Google would add that is there already stays as it is; only the other is added', async ({ page }) => {
  const mine = placed('집', { lat: 35.1, lon: 129.0 }, 250);
  await page.evaluate((list) => addNamedPlaces(list), [mine]);
  await choose(page, 'Timeline.json', LABELLED[0][2]);
  await expect(page.locator('#status')).toHaveText(fromGoogle(2) + namesAdded(1));
  expect(near(await page.evaluate(() => readNamedPlaces()))).toEqual(near([mine, placed('회사', C)]));
});

// Past two million points what is read waits in the store, a buffer's worth at a time: the days
// made from there and from what is still in memory are the very days made from memory alone. (A
// file that large is the benchmark's; here the buffer is staged every 7,000 points, as the
// reader's sink stages it when full.)
test('points staged in the store make the very days that points held in memory make', async ({ page }) => {
  const points = [];
  for (let k = 0; k < 20000; k++) {
    const date = [D1, D2, '2019-05-06'][k % 3];
    const place = k % 997 === 0 ? { name: `곳 ${k}`, address: `주소 ${k}` } : null;
    points.push([seoul(date, '06:00:00') + Math.floor(k / 3) * 1500 - (k % 5 === 0 ? 40000 : 0), 37.5 + k * 1e-6, 127 + (k % 11) * 1e-5, place]);
  }
  const [fromMemory, fromStore] = await page.evaluate(async (points) => {
    const made = async (every) => {
      const gathered = newGathering('staging-test');
      const sink = sinkOf(gathered);
      points.forEach(([ms, lat, lon, place], k) => {
        sink.point(ms, lat, lon, place);
        if (!every || (k + 1) % every) return;
        gathered.staging.push(stageBuffer(gathered, gathered.buffer));
        gathered.buffer = newChunks();
      });
      await Promise.all(gathered.staging);
      const days = [];
      for await (const batch of dayBatches(gathered, new Map())) {
        for (const { date, columns: { ms, lat, lon }, named } of batch) days.push({ date, ms: [...ms], lat: [...lat], lon: [...lon], named: [...named] });
      }
      await dropStaged('staging-test');
      return { parts: gathered.parts, days };
    };
    return [await made(0), await made(7000)];
  }, points);
  expect(fromStore.parts).toBeGreaterThan(3);
  expect(fromStore.days).toEqual(fromMemory.days);
  expect(fromMemory.days.map((day) => [day.date, day.named.length])).toEqual([[D1, 7], [D2, 7], ['2019-05-06', 7]]);
});

test('tens of thousands of points in any order become each date\'s points in time order, one a second, a named place taking its second', async ({ page }) => {
  test.slow();  // 75,000 points through the browser and back
  // More points than the import keeps in one piece of memory, a date's points apart and back again.
  const path = (date, from, count, step) => Array.from({ length: count }, (_, k) => ({
    lat: 37.5 + (k % 1000) * 1e-5, lon: 127 + (k % 7) * 1e-5, ms: seoul(date, '00:00:00') + from + k * step }));
  const early = path(D1, 0, 40000, 1000);
  const next = path(D2, 0, 30000, 1000);
  const late = path(D1, 500, 5000, 2000).reverse();  // every one in a second that `early` holds
  const walk = (points) => {
    const [from, to] = [points[0], points.at(-1)].sort((a, b) => a.ms - b.ms);
    return F.semantic.activitySegment(from, to, from.ms, to.ms, points);
  };
  const visitEnd = seoul(D1, '00:00:00') + 40100 * 1000;
  const data = F.semanticText([walk(early), walk(next), F.semantic.placeVisit(CITY, early[10].ms, visitEnd), walk(late)]);
  await choose(page, '2019_MAY.json', data);
  // Seconds on a quiet machine; longer beside the other tests.
  await expect(page.locator('#status')).toHaveText(fromGoogle(2), { timeout: 60_000 });

  const e7 = (p) => ({ lat: F.e7(p.lat) / 1e7, lon: F.e7(p.lon) / 1e7 });
  const named = (ms) => [ms, F.e7(CITY.lat) / 1e7, F.e7(CITY.lon) / 1e7, CITY.name, CITY.address, '', undefined];
  const first = early.map((p) => bare(e7(p), p.ms));
  first[10] = named(early[10].ms);  // read after the path's point of that second, it names its place
  first.push(named(visitEnd));
  expect(await pageDays(page)).toEqual([
    { date: D1, sources: ['google'], workbook: false, points: first },
    { date: D2, sources: ['google'], workbook: false, points: next.map((p) => bare(e7(p), p.ms)) }]);
});

test('a point borrows the address the phone recorded within 30 m, is found by it and shown as borrowed', async ({ page }) => {
  const home = point(D1, '08:00:00', { lat: 37.55, lon: 127.0, road: '서울특별시 성동구 왕십리로 83-21' });
  await importDays(page, { [D1]: [home] });
  // 12 m north of the recorded point, and 40 m north.
  const near = { lat: 37.55 + 12 / 111195, lon: 127.0 };
  const far = { lat: 37.55 + 40 / 111195, lon: 127.0 };
  await choose(page, 'walk.gpx', F.gpxTrackText([[at(near, D2, '09:00:00'), at(far, D2, '09:01:00')]]));
  await expect(page.locator('#status')).toHaveText(fromGpx(1));
  const [, imported] = await pageDays(page);
  expect(imported.points).toEqual([[seoul(D2, '09:00:00'), near.lat, near.lon, home.region, home.road, home.lot, 12],
    bare(far, seoul(D2, '09:01:00'))]);

  const [first, second] = [page.locator('#rows tr').nth(0), page.locator('#rows tr').nth(1)];
  await expect(first).toHaveClass('borrowed');
  await expect(first.getByRole('cell').nth(1)).toHaveText(`${BORROWED} · ${home.region}`);
  await expect(second).not.toHaveClass('borrowed');
  expect(await first.getByRole('cell').nth(2).evaluate((cell) => getComputedStyle(cell).fontStyle)).toBe('italic');
  await expect(page.locator('#detail p')).toHaveText(['09:00:00', home.region, home.road, home.lot, `${BORROWED} · 12 m`]);

  await page.getByRole('searchbox', { name: '기록 검색' }).fill('왕십리로 83-21');
  await expect(page.locator('#results-count')).toHaveText(foundIn(2));
  await expect(page.locator('#result-days button').first()).toHaveText(/^2019-05-05 · 09:00–09:00 · /);
});

// Among many recorded points, crowded and sparse, each point takes the very nearest one's address:
// checked against every recorded point's distance. The worker finds them, or the page where no
// worker starts.
for (const worker of [true, false]) {
  test(`each point borrows from the nearest of many recorded points, where they crowd and where they are few${worker ? '' : ', without a worker'}`, async ({ page }) => {
    if (!worker) await page.evaluate(() => { window.Worker = undefined; });
    let seed = 11;
    const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const around = (metres) => ({ lat: 37.55 + (rand() - 0.5) * 2 * metres / 111195, lon: 127.0 + (rand() - 0.5) * 2 * metres / 88100 });
    const recorded = Array.from({ length: 400 }, (_, i) => {
      const time = `${String(8 + Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}:00`;
      return point(D1, time, { ...around(i < 300 ? 10 : 200), road: `기록 ${i}` });
    });
    await importDays(page, { [D1]: recorded });
    const track = Array.from({ length: 300 }, (_, i) => ({ ...around(60), ms: seoul(D2, '09:00:00') + i * 10000 }));
    await choose(page, 'walk.gpx', F.gpxTrackText([track]));
    await expect(page.locator('#status')).toHaveText(fromGpx(1));

    const rad = Math.PI / 180;
    const metres = (a, b) => 2 * 6371008.8 * Math.asin(Math.sqrt(Math.sin((b.lat - a.lat) * rad / 2) ** 2
      + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin((b.lon - a.lon) * rad / 2) ** 2));
    const [, imported] = await pageDays(page);
    let borrowed = 0;
    imported.points.forEach(([, lat, lon, , road, , near], i) => {
      const distances = recorded.map((p) => metres({ lat, lon }, p));
      const least = Math.min(...distances);
      const nearest = recorded.filter((p, k) => distances[k] <= least + 0.01).map((p) => p.road);
      const want = Math.round(least) <= 30 ? { near: Math.round(least), roads: nearest } : { near: undefined, roads: [''] };
      expect({ near, nearest: want.roads.includes(road) }, `point ${i}, ${road}`).toEqual({ near: want.near, nearest: true });
      borrowed += near !== undefined;
    });
    expect(borrowed).toBeGreaterThan(100);
    expect(borrowed).toBeLessThan(300);
  });
}

test('a day from elsewhere is a day like any other: counted in its year, moved to the bin and back whole', async ({ page }) => {
  await choose(page, 'walk.gpx', F.gpxTrackText([[at(A, D1, '09:00:00'), at(B, D1, '09:05:00')]]));
  await expect(page.locator('#status')).toHaveText(fromGpx(1));
  const before = await storedDays(page);
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  await expect(page.locator('#year-totals')).toHaveText(/^기록한 날 1일 · 총 1\.9 km · /);
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '지우기', exact: true }).click();
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  await page.getByRole('button', { name: '지도 설정' }).click();
  await page.getByRole('button', { name: '모두 되살리기' }).click();
  await expect(page.locator('#status')).toHaveText(restored(1));
  expect(await storedDays(page)).toEqual(before);
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await expect(page.locator('#count')).toHaveText(`${countLine(D1, 2)} · GPX`);
});

// Nothing is written until the whole file is read: a file that goes wrong anywhere leaves the store as it was.
const BAD = [
  ['a file of no known kind', 'notes.txt', 'hello', UNKNOWN_KIND],
  ['a cut Timeline.json', 'Timeline.json', F.timelineText({ semanticSegments: [F.timeline.path([at(A, D2, '08:00:00')])] }).slice(0, -20),
    CUT_SHORT],
  ['a malformed Records.json', 'Records.json', '{"locations": [{"latitudeE7": 375665123,, "longitudeE7": 1269780456}]}',
    /^JSON 형식이 올바르지 않습니다\. \(\d+번째 글자 부근\)$/],
  ['a GPX of places without time (gpsbabel from a table without times)', 'places.gpx',
    F.gpxTrackText([], { waypoints: [A, B] }), noTimedPoint('GPX')],
  ['a GeoJSON of points without time', 'places.geojson', F.geojsonText([A, B], () => ({ name: '집' })),
    noTimedPoint('GeoJSON')],
  ['a cut KML', 'day.kml', F.kmlText({ tracks: [[at(A, D2, '08:00:00')]] }).slice(0, -30), CUT_SHORT],
  ['a GPX whose tags do not nest', 'walk.gpx', F.gpxTrackText([[at(A, D2, '08:00:00')]]).replace('</trkseg>', '</trk>'),
    /^XML 형식이 올바르지 않습니다\. \(\d+번째 글자 부근\)$/],
  ['a Takeout ZIP with a damaged month', 'takeout.zip', (() => {
    const name = 'Takeout/Location History/Semantic Location History/2019/2019_MAY.json';
    const good = zip([{ name, data: F.semanticText([F.semantic.placeVisit(CITY, seoul(D2, '12:00:00'), seoul(D2, '13:00:00'))]) }]);
    good[30 + Buffer.byteLength(name) + 20] ^= 0xff;  // inside the entry's deflated data
    return good;
  })(), /^(ZIP 항목이 손상되었습니다\.|파일이 UTF-8 텍스트가 아닙니다\.|JSON 형식이 올바르지 않습니다\. .*)$/],
];
for (const [what, name, data, says] of BAD) {
  test(`${what} fails and leaves the store as it was`, async ({ page }) => {
    await importDays(page, { [D1]: [point(D1, '08:00:00')] });
    const before = await storedDays(page);
    await choose(page, name, data);
    const message = page.locator('#status');
    if (typeof says === 'string') await expect(message).toHaveText(importFailed(says));
    else await expect(message).toHaveText(new RegExp(`^가져오기 실패 · ${says.source.slice(1, -1)}$`));
    expect(await storedDays(page)).toEqual(before);
    expect(await countStored(page, 'staged')).toBe(0);
  });
}

// Long enough to be cancelled midway: a track of two hundred thousand points, and a Takeout ZIP
// of four hundred thousand (its entry inflated by a worker, which the cancel stops).
const longTrack = (count) => Array.from({ length: count }, (_, i) => ({ lat: 37.5 + i * 1e-7, lon: 127, ms: seoul(D2, '00:00:00') + i * 300 }));
for (const [what, name, data] of [
  ['a GPX track', 'long.gpx', () => F.gpxTrackText([longTrack(200000)], { extras: false })],
  ['a Takeout ZIP', 'takeout.zip', () => zip([{ name: 'Takeout/위치 기록/Records.json', data: F.recordsText(longTrack(400000)) }])],
]) {
  test(`cancelled while it reads ${what}, an import writes nothing; its progress says how far it read`, async ({ page }) => {
    await importDays(page, { [D1]: [point(D1, '08:00:00')] });
    const before = await storedDays(page);
    await choose(page, name, data());
    await expect(page.locator('#import-amount')).toHaveText(/^\d+ \/ \d+ MB$/);
    await page.getByRole('button', { name: '가져오기 취소' }).click();
    await expect(page.locator('#status')).toHaveText(IMPORT_CANCELLED);
    await expect(page.getByRole('button', { name: '가져오기 취소' })).toBeHidden();
    expect(await storedDays(page)).toEqual(before);
    expect(await countStored(page, 'staged')).toBe(0);
  });
}

test('a file whose text() and arrayBuffer() refuse is imported from its stream alone', async ({ page }) => {
  const text = F.recordsText([at(A, D1, '07:00:00'), at(B, D1, '07:30:00')]);
  await page.evaluate(async (content) => {
    const file = new File([content], 'Records.json');
    const refuse = () => { throw new Error('the whole file was asked for'); };
    Object.defineProperties(file, { text: { value: refuse }, arrayBuffer: { value: refuse } });
    await importFiles([file]);
  }, text);
  await expect(page.locator('#status')).toHaveText(fromGoogle(1));
  await expect(page.locator('#count')).toHaveText(countLine(D1, 2) + SOURCES.google);
});

test('a track of no points is no record of moves: it fails, and says so', async ({ page }) => {
  await choose(page, 'empty.gpx', F.gpxTrackText([[]], { extras: false }));
  await expect(page.locator('#status')).toHaveText(importFailed(noTimedPoint('GPX')));
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  await showDate(page, D1);
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
});
