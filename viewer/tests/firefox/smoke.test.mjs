// Smoke tests of the page in Debian's Firefox ESR, served by the real launcher:
// an import and the day view in browser mode, files from elsewhere read as
// streams, several chosen at once, and phone mode with the fake host, its
// settings and the export dialog. Run with node --test.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSession } from './session.mjs';
import { sees, settles } from './view.mjs';
import { bridgeCalls, actionsOf } from '../support/bridge.mjs';
import {
  NO_RECORDS, NOTE_OFFLINE, LAST_BEFORE_FIRST, TABS, TRANSFER, imported, tableRows, countLine, hoursApplied, fromGoogle, fromGpx,
  SOURCES, RECORDING,
} from '../../../toolkit/page-texts.mjs';
import { zip } from '../../../toolkit/zip.mjs';
import { archiveEntries, dates, dayPoints, routeFile } from '../../../toolkit/days.mjs';
import { semantic, semanticText, gpxTrackText, recordsText, kmlText, geojsonText } from '../../../toolkit/elsewhere-files.mjs';

let session;
let files;
before(async () => {
  files = mkdtempSync(join(tmpdir(), 'wayloom-firefox-'));
  session = await startSession();
});
after(async () => {
  await session?.stop();
  rmSync(files, { recursive: true, force: true });
});

const BROWSER_TABS = [...TABS.browser, TRANSFER.browser];
const PHONE_TABS = [...TABS.phone, TRANSFER.phone];
const active = (tabs, index) => tabs.map((t, i) => (i === index ? `${t} *` : t));

// Opens the page for one test and closes its browser context after it, failing
// the test if the page's script threw anywhere on the way.
async function withPage(t, settings, run) {
  const { page, errors, close } = await session.open(settings);
  t.after(close);
  await run(page);
  assert.deepEqual(errors, [], 'errors thrown by the page');
}

async function choose(page, ...paths) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.locator('#transfer').click()]);
  await chooser.accept(paths);
}

const showDate = (page, date) => page.locator('#date').fill(date);
const click = (page, selector) => page.locator(selector).click();

test('browser mode: an import, a date change, the four tabs and the stored days after a reload', async (t) => {
  const days = dates('2024-03-08', 3);
  const path = join(files, 'records.zip');
  writeFileSync(path, zip(await archiveEntries(days, { count: 12, seed: 5 })));
  // Twelve points across a day, each more than six minutes after the one before: dots, no line.
  const shownDay = (date) => ({
    count: countLine(date, 12), rows: tableRows(dayPoints(date, { count: 12, seed: 5 })), route: 'schematic: dots, selected dot',
  });
  const withDay = ['map-pane', 'table-pane', 'detail', 'download'];

  // 10:00 on 15 March in Los Angeles is already 16 March in Seoul.
  await withPage(t, { now: Date.parse('2024-03-15T10:00:00-07:00') }, async (page) => {
    await sees(page, { date: '2024-03-16', status: '', count: NO_RECORDS, rows: [], route: NO_RECORDS,
      note: NOTE_OFFLINE, tabs: active(BROWSER_TABS, 0), shown: ['map-pane', 'table-pane'] });

    await choose(page, path);
    await sees(page, { status: imported(3), date: '2024-03-10', ...shownDay('2024-03-10'), shown: withDay });
    // The import's digests are drafted on another core here too, as the page itself drafts them.
    const drafts = await page.evaluate(async (text) => {
      const file = JSON.parse(text);
      startDrafting();
      const shape = await shapeInWorker(file);
      stopDrafting();
      return JSON.stringify({ elsewhere: shape && addressDraft(shape, file.points), here: draftDigest(file.date, file.points) });
    }, routeFile(days[0], dayPoints(days[0], { count: 12, seed: 5 })));
    const { elsewhere, here } = JSON.parse(drafts);
    assert.deepEqual(elsewhere, here, 'the worker\'s draft against the page\'s');
    // A backup's entry is deflated with its CRC-32 as this browser's zlib sums it, on the page and
    // by the deflating worker alike.
    const entries = await page.evaluate(async () => {
      const bytes = new TextEncoder().encode('{"region":"서울특별시 강남구","lat":37.5}'.repeat(4000));
      const deflating = startDeflating();
      const made = [await zipEntry('routes/2024-03-10.json', bytes), await zipEntry('routes/2024-03-10.json', bytes, deflating.deflate)];
      deflating.stop();
      return Promise.all(made.map(async ({ crc, size, data }) => {
        const back = await inflate(data, size);
        return { crc: crc === crc32(bytes), back: back.length === bytes.length && back.every((b, i) => b === bytes[i]) };
      }));
    });
    assert.deepEqual(entries, [{ crc: true, back: true }, { crc: true, back: true }], 'a backup entry\'s CRC-32 and bytes');

    await showDate(page, '2024-03-08');
    await sees(page, { date: '2024-03-08', ...shownDay('2024-03-08'), shown: withDay });
    await showDate(page, '2024-03-11');
    await sees(page, { count: NO_RECORDS, rows: [], route: NO_RECORDS, shown: ['map-pane', 'table-pane'] });
    await showDate(page, '2024-03-09');
    await sees(page, shownDay('2024-03-09'));

    await click(page, '#excel');
    await sees(page, { tabs: active(BROWSER_TABS, 1), shown: ['table-pane', 'download'] });
    await click(page, '#overview');
    await sees(page, { tabs: active(BROWSER_TABS, 2), shown: ['overview-pane'], year: ['2024년', 3, '2024-01-01', '2024-12-31'] });
    await click(page, '#settings');
    await sees(page, { tabs: active(BROWSER_TABS, 3), shown: ['settings-pane'], settings: TABS.browser[3] });
    await click(page, '#route');
    await sees(page, { tabs: active(BROWSER_TABS, 0), shown: withDay, ...shownDay('2024-03-09') });

    // The days stay in the browser's storage for this address.
    await page.reload();
    await sees(page, { date: '2024-03-16', status: '', count: NO_RECORDS });
    await showDate(page, '2024-03-10');
    await sees(page, shownDay('2024-03-10'));
  });
});

test('browser mode: files from elsewhere (a Takeout ZIP of Semantic months, a GPX track) read as streams', async (t) => {
  const day = '2019-05-04';
  const ms = (time) => Date.parse(`${day}T${time}+09:00`);
  const place = { lat: 37.5511694, lon: 126.9882266, name: '남산서울타워', address: '서울특별시 용산구 남산공원길 105' };
  const takeout = join(files, 'takeout.zip');
  writeFileSync(takeout, zip([{ name: 'Takeout/위치 기록/Semantic Location History/2019/2019_MAY.json',
    data: semanticText([semantic.placeVisit(place, ms('12:00:00'), ms('13:00:00'))]) }]));
  const track = join(files, 'walk.gpx');
  writeFileSync(track, gpxTrackText([[{ ...place, ms: ms('14:00:00') }, { lat: 37.56, lon: 126.98, ms: ms('14:10:00') }]]));
  await withPage(t, { now: Date.parse('2024-03-15T10:00:00-07:00') }, async (page) => {
    await choose(page, takeout);
    await sees(page, { status: fromGoogle(1), date: day, count: countLine(day, 2) + SOURCES.google });
    await choose(page, track);
    await sees(page, { status: fromGpx(1), count: countLine(day, 4) + SOURCES.google + SOURCES.gpx });
  });
});

test('browser mode: several files chosen at once (a Takeout ZIP of Records.json, KML, GeoJSON) import as one', async (t) => {
  const ms = (day, time) => Date.parse(`${day}T${time}+09:00`);
  const place = (day, time) => ({ lat: 37.5511694, lon: 126.9882266, ms: ms(day, time) });
  const paths = ['takeout.zip', 'day.kml', 'points.geojson'].map((name) => join(files, name));
  writeFileSync(paths[0], zip([{ name: 'Takeout/위치 기록/Records.json', data: recordsText([place('2019-05-04', '08:00:00')]) }]));
  writeFileSync(paths[1], kmlText({ tracks: [[place('2019-05-05', '09:00:00'), place('2019-05-05', '09:01:00')]] }));
  writeFileSync(paths[2], geojsonText([place('2019-05-06', '10:00:00')]));
  await withPage(t, { now: Date.parse('2024-03-15T10:00:00-07:00') }, async (page) => {
    await choose(page, ...paths);
    await sees(page, { status: '파일 3개에서 3일의 기록을 가져왔습니다.', date: '2019-05-06', count: `${countLine('2019-05-06', 1)} · GeoJSON` });
  });
});

test('phone mode: the host\'s day, a date change, recording settings and the export dialog', async (t) => {
  const today = '2024-03-09';
  const yesterday = '2024-03-08';
  const points = { [today]: dayPoints(today, { count: 5 }), [yesterday]: dayPoints(yesterday, { count: 7 }) };
  const host = { options: { enabled: true, start: '07:30', end: '21:15' }, days: points };
  const actions = async (page) => actionsOf(await page.evaluate(bridgeCalls));

  // 10:00 in Seoul is still the day before in Los Angeles.
  await withPage(t, { now: Date.parse(`${today}T10:00:00+09:00`), host }, async (page) => {
    await sees(page, { date: today, tabs: active(PHONE_TABS, 0), count: countLine(today, 5),
      rows: tableRows(points[today]), shown: ['map-pane', 'table-pane', 'detail'], hours: ['07:30', '21:15'] });
    await showDate(page, yesterday);
    await sees(page, { count: countLine(yesterday, 7), rows: tableRows(points[yesterday]) });
    const asked = (await page.evaluate(bridgeCalls)).filter((c) => c[0] === 'records').map((c) => c[1]);
    assert.ok(asked.includes(yesterday), `records asked for: ${asked.join(', ')}; not for ${yesterday}`);

    await click(page, '#settings');
    await sees(page, { tabs: active(PHONE_TABS, 2), shown: ['settings-pane', 'phone-settings'],
      settings: TABS.phone[2], toggle: RECORDING.on });
    await click(page, '#toggle');
    await page.locator('#start').fill('08:00');
    await page.locator('#end').fill('20:00');
    await click(page, '#hours button[type=submit]');
    await sees(page, { status: hoursApplied('08:00', '20:00') });
    await settles(() => actions(page), [['enabled', false], ['settings', '08:00', '20:00']]);

    // The dialog starts at the shown date; a last date before the first keeps it open.
    await page.evaluate(() => {
      window.__invalid = [];
      document.addEventListener('invalid', (e) => window.__invalid.push([e.target.id, e.target.validationMessage]), true);
    });
    await click(page, '#transfer');
    await sees(page, { shown: ['settings-pane', 'phone-settings', 'range'], range: [yesterday, yesterday] });
    await page.locator('#first').fill('2024-03-10');
    await click(page, '#export-form button[value=save]');
    await settles(() => page.evaluate(() => window.__invalid), [['last', LAST_BEFORE_FIRST]]);
    await sees(page, { shown: ['settings-pane', 'phone-settings', 'range'] });
    assert.deepEqual(await actions(page), [['enabled', false], ['settings', '08:00', '20:00']]);
    await page.locator('#last').fill('2024-03-12');
    await click(page, '#export-form button[value=save]');
    await sees(page, { shown: ['settings-pane', 'phone-settings'] });

    await click(page, '#transfer');
    await sees(page, { shown: ['settings-pane', 'phone-settings', 'range'], range: [yesterday, yesterday] });
    await click(page, '#export-form button[value=cancel]');
    await sees(page, { shown: ['settings-pane', 'phone-settings'] });
    assert.deepEqual(await actions(page),
      [['enabled', false], ['settings', '08:00', '20:00'], ['export', '2024-03-10', '2024-03-12']]);
  });
});
