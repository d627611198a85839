// Several files at once, chosen together or dropped on the page: one import that reads and checks
// every file, the phone's archives and files from elsewhere in the order given, before it writes
// anything; one message and one progress bar; a file that fails stops it and names itself.
import { test, expect, seoul, point } from './support/fixtures.mjs';
import * as F from '../../toolkit/elsewhere-files.mjs';
import { zip } from '../../toolkit/zip.mjs';
import { routeFile, routeName, bookName } from '../../toolkit/days.mjs';
import { importFailed, countLine, fromFiles, keptApp, noTimedPoint, noWorkbook, MESSAGES } from '../../toolkit/page-texts.mjs';
import { storedDays, importDays, countStored, pageDays, fixtureFile, archiveOf, recordChanges } from './support/view.mjs';

const [D1, D2, D3, D4] = ['2019-05-04', '2019-05-05', '2019-05-06', '2019-05-07'];
const A = { lat: 37.5665123, lon: 126.9780456 };
const B = { lat: 37.5511694, lon: 126.9882266 };
const at = (place, date, time) => ({ ...place, ms: seoul(date, time) });
const bare = (place, ms) => [ms, place.lat, place.lon, '', '', '', undefined];

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
});

// Far from the tracks below, so that no address is borrowed.
const away = (date, time) => point(date, time, { lat: 37.4, lon: 127.3 });

test('files chosen together import one after another as one: archives and files from elsewhere in the order chosen', async ({ page }) => {
  const bar = await recordChanges(page, ['import-progress']);
  const files = [
    archiveOf({ [D1]: [away(D1, '08:00:00'), away(D1, '18:00:00')], [D2]: [away(D2, '08:00:00')] }, 'phone-1.zip'),
    fixtureFile('walk.gpx', F.gpxTrackText([[at(A, D2, '09:00:00'), at(A, D3, '09:00:00'), at(B, D3, '09:10:00')]])),
    // A small Takeout ZIP, read ahead like the text files: still Google's, on a date the phone keeps.
    fixtureFile('takeout.zip', zip([{ name: 'Takeout/위치 기록/Records.json', data: F.recordsText([at(B, D2, '12:00:00')]) }])),
    // 09:10:00.400 falls in a second the track holds: one point, the track's, read first.
    fixtureFile('day.kml', F.kmlText({ tracks: [[{ ...A, ms: seoul(D3, '09:10:00') + 400 }, at(A, D3, '10:00:00'), at(B, D4, '07:00:00')]] })),
    // A later phone archive: its 2019-05-04 ends later and replaces the first one's.
    archiveOf({ [D1]: [away(D1, '08:00:00'), away(D1, '19:00:00')] }, 'phone-2.zip'),
    fixtureFile('points.geojson', F.geojsonText([at(A, D4, '08:00:00')])),
  ];
  await page.locator('#zip').setInputFiles(files);
  await expect(page.locator('#status')).toHaveText(fromFiles(6, 4) + keptApp(1));

  const stored = await pageDays(page);
  expect(stored.map(({ date, sources, workbook, points }) => [date, sources, workbook, points.length])).toEqual([
    [D1, undefined, true, 2], [D2, undefined, true, 1], [D3, ['gpx', 'kml'], false, 3], [D4, ['kml', 'geojson'], false, 2]]);
  expect(stored[0].points[1][0]).toBe(seoul(D1, '19:00:00'));
  expect(stored[2].points).toEqual([bare(A, seoul(D3, '09:00:00')), bare(B, seoul(D3, '09:10:00')), bare(A, seoul(D3, '10:00:00'))]);
  await expect(page.locator('#date')).toHaveValue(D4);
  await expect(page.locator('#count')).toHaveText(`${countLine(D4, 2)} · KML · GeoJSON`);

  // One bar over all of them: it starts at 0, only goes forward, and goes when the import ends.
  const values = (await bar.seen()).map((c) => (c.hidden ? 'hidden' : c.value));
  expect(values[0]).toBe(0);
  expect(values.at(-1)).toBe('hidden');
  const shown = values.filter((v) => v !== 'hidden');
  expect(shown).toEqual([...shown].sort((a, b) => a - b));
  expect(values.indexOf('hidden')).toBe(values.length - 1);
  await expect.poll(() => page.evaluate(() => document.getElementById('zip').files.length)).toBe(0);
});

test('files dropped on the page import as if chosen together', async ({ page }) => {
  const gpx = F.gpxTrackText([[at(A, D1, '09:00:00')]]);
  const geojson = F.geojsonText([at(B, D2, '10:00:00')], (p) => ({ time: F.isoTime(p.ms) }));
  const accepted = await page.evaluate(([gpx, geojson]) => {
    const carried = new DataTransfer();
    carried.items.add(new File([gpx], 'walk.gpx'));
    carried.items.add(new File([geojson], 'points.geojson'));
    const over = new DragEvent('dragover', { dataTransfer: carried, bubbles: true, cancelable: true });
    document.getElementById('map').dispatchEvent(over);
    document.getElementById('map').dispatchEvent(new DragEvent('drop', { dataTransfer: carried, bubbles: true, cancelable: true }));
    return over.defaultPrevented;
  }, [gpx, geojson]);
  expect(accepted, 'the page takes files dragged over it').toBe(true);
  await expect(page.locator('#status')).toHaveText(fromFiles(2, 2));
  expect((await pageDays(page)).map(({ date, sources }) => [date, sources])).toEqual([[D1, ['gpx']], [D2, ['geojson']]]);
});

// Nothing is written until every file is read and checked: one that fails anywhere in the list
// stops the import, names itself, and leaves the store as it was.
const good = {
  gpx: () => fixtureFile('walk.gpx', F.gpxTrackText([[at(A, D2, '09:00:00')]])),
  archive: () => archiveOf({ [D3]: [away(D3, '08:00:00')] }, 'phone.zip'),
  geojson: () => fixtureFile('points.geojson', F.geojsonText([at(B, D4, '10:00:00')])),
};
const BROKEN = [
  ['a KML whose tags do not nest, third of four', (list) => list.splice(2, 0, fixtureFile('broken.kml',
    F.kmlText({ tracks: [[at(A, D4, '08:00:00')]] }).replace('</gx:Track>', '</Track>'))),
  /^가져오기 실패 · broken\.kml · XML 형식이 올바르지 않습니다\. \(\d+번째 글자 부근\)$/],
  ['an archive with a route file without its workbook, last', (list) => list.push(fixtureFile('broken.zip',
    zip([{ name: routeName(D1), data: routeFile(D1, [away(D1, '08:00:00')]) }]))),
  importFailed(`broken.zip · ${noWorkbook(D1)}`)],
  ['a GPX without a timed point, first', (list) => list.unshift(fixtureFile('places.gpx', F.gpxTrackText([], { waypoints: [A] }))),
    importFailed(`places.gpx · ${noTimedPoint('GPX')}`)],
  ['a second archive that is cut', (list) => list.push(fixtureFile('cut.zip', zip([{ name: routeName(D1), data: routeFile(D1, [away(D1, '08:00:00')]) },
    { name: bookName(D1), data: 'book' }]).subarray(0, 60))), importFailed(`cut.zip · ${MESSAGES.file}`)],
];
test('a file that fails stops the import with its name and leaves the store as it was', async ({ page }) => {
  await importDays(page, { [D1]: [away(D1, '08:00:00')] });
  const before = await storedDays(page);
  for (const [what, add, says] of BROKEN) {
    const list = [good.gpx(), good.archive(), good.geojson()];
    add(list);
    await page.locator('#zip').setInputFiles(list);
    await expect(page.locator('#status'), what).toHaveText(says);
    expect(await storedDays(page), what).toEqual(before);
    expect(await countStored(page, 'staged'), what).toBe(0);
  }
});
