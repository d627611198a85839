// "GPX 받기": the shown day as a GPX 1.1 track, one segment per run of the
// drawn route, checked with xmllint and read back by gpsbabel; in both modes.
import { readFileSync } from 'node:fs';
import { test, expect, seoul, TODAY, pauseClock } from './support/fixtures.mjs';
import { openWithStored, showDate } from './support/view.mjs';
import { tool, collectDownloads } from './support/tools.mjs';
import { countLine, NO_RECORDS } from '../../toolkit/page-texts.mjs';

// Gaps of 1 minute, exactly 6 minutes (no split) and 6 minutes 0.001 s (a split);
// odd milliseconds and more than seven decimals; addresses that look like markup.
const at = (time, ms) => seoul(TODAY, time) + ms;
const POINTS = [
  { ms: at('08:00:00', 0), lat: 37.56631234567, lon: 126.97794444444, region: '서울 <중구>', road: '세종대로 110 & "시청"', lot: "태평로1가 31 'A'" },
  { ms: at('08:01:00', 125), lat: 37.5636, lon: 126.9869, region: '명동', road: '<script>alert(1)</script>', lot: ']]> <!-- x -->' },
  { ms: at('08:07:00', 125), lat: -33.8688197, lon: -151.2092955, region: '제어\u0001문자', road: '', lot: '&amp; 그대로' },
  { ms: at('08:13:00', 126), lat: 37.5512, lon: 126.9882, region: '남산', road: '남산공원길 105', lot: '용산동2가 산1-3' },
  { ms: at('08:14:30', 999), lat: 37.5513, lon: 126.9883, region: '남산', road: '남산공원길 105', lot: '용산동2가 산1-3' },
];
const RUNS = [3, 2];
const desc = (p) => [p.region, p.road, p.lot].filter(Boolean).join(' · ').replace('\u0001', '\ufffd');

async function openBrowser(page) {
  await pauseClock(page);
  await openWithStored(page, [{ date: TODAY, points: POINTS }]);
}

// The file as the page's own XML parser sees it: root, track name, and per segment its points.
function parsed(page, text) {
  return page.evaluate((xml) => {
    const doc = new DOMParser().parseFromString(xml, 'application/xml');
    const root = doc.documentElement;
    const child = (node, name) => node.getElementsByTagNameNS(root.namespaceURI, name);
    return {
      root: [root.localName, root.namespaceURI, root.getAttribute('version'), root.getAttribute('creator')],
      errors: doc.getElementsByTagName('parsererror').length,
      tracks: child(root, 'trk').length,
      name: child(root, 'name')[0].textContent,
      segments: [...child(root, 'trkseg')].map((seg) => [...child(seg, 'trkpt')].map((p) => ({
        lat: p.getAttribute('lat'), lon: p.getAttribute('lon'),
        time: child(p, 'time')[0].textContent, desc: child(p, 'desc')[0].textContent,
      }))),
    };
  }, text);
}

// gpsbabel's reading of the track: [lat, lon, ms] per point (unicsv prints six decimals, UTC times).
function babelPoints(path) {
  const csv = tool('gpsbabel', ['-t', '-i', 'gpx', '-f', path, '-o', 'unicsv', '-F', '-']).trim().split(/\r?\n/);
  expect(csv[0]).toBe('No,Latitude,Longitude,Notes,Date,Time');
  return csv.slice(1).map((line) => {
    const cells = line.split(',');
    const [date, time] = cells.slice(-2);
    return [Number(cells[1]), Number(cells[2]), Date.parse(`${date.replaceAll('/', '-')}T${time}Z`)];
  });
}

for (const mode of ['browser', 'phone']) {
  test(`${mode} mode: the day's GPX is valid XML, split at pauses, escaped, and read back by gpsbabel`, async ({ page, phone }) => {
    await (mode === 'browser' ? openBrowser(page) : phone.openDay(POINTS));
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, 5));
    const downloads = collectDownloads(page);
    await page.getByRole('button', { name: 'GPX 받기' }).click();
    await expect.poll(() => downloads.length).toBe(1);
    expect(downloads[0].suggestedFilename()).toBe(`Wayloom_${TODAY}.gpx`);
    const path = test.info().outputPath('day.gpx');
    await downloads[0].saveAs(path);

    tool('xmllint', ['--noout', path]);
    const gpx = await parsed(page, readFileSync(path, 'utf8'));
    expect(gpx).toMatchObject({ root: ['gpx', 'http://www.topografix.com/GPX/1/1', '1.1', 'Wayloom'], errors: 0, tracks: 1, name: TODAY });
    expect(gpx.segments.map((s) => s.length)).toEqual(RUNS);
    expect(gpx.segments.flat()).toEqual(POINTS.map((p) => ({
      lat: p.lat.toFixed(7), lon: p.lon.toFixed(7), time: new Date(p.ms).toISOString(), desc: desc(p) })));

    const round = (x) => Number(x.toFixed(7)).toFixed(6);
    expect(babelPoints(path).map(([lat, lon, ms]) => [lat.toFixed(6), lon.toFixed(6), ms]))
      .toEqual(POINTS.map((p) => [round(p.lat), round(p.lon), p.ms]));
  });
}

test('the button shows only while the shown day has points', async ({ page }) => {
  await openBrowser(page);
  await expect(page.locator('#gpx')).toBeVisible();
  const buttons = await page.locator('#table-pane button').evaluateAll((list) => list.slice(0, 2).map((b) => b.id));
  expect(buttons).toEqual(['download', 'gpx']);
  await showDate(page, '2024-03-08');
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  await expect(page.locator('#gpx')).toBeHidden();
});

test('a phone day with a point GPX cannot hold reports it behind its own prefix and downloads nothing', async ({ page, phone }) => {
  await phone.openDay([POINTS[0], { ...POINTS[1], lat: '37.5636' }]);
  const downloads = collectDownloads(page);
  await page.getByRole('button', { name: 'GPX 받기' }).click();
  await expect(page.locator('#status')).toHaveText(/^GPX 저장 실패 · ./);
  expect(downloads).toEqual([]);
});
