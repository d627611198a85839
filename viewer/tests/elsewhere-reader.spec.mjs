// The reader of location files from elsewhere (Google's Timeline exports and GPX), in Chromium:
// each kind's points, the same place in every notation, times in any zone, the points left out,
// damaged and cut files, reading in pieces, the Takeout ZIP and stopping.
import { testOnSharedPage as test, expect } from './support/fixtures.mjs';
import * as F from '../../toolkit/elsewhere-files.mjs';
import { deflateRawSync } from 'node:zlib';
import { zip } from '../../toolkit/zip.mjs';
import { makeWorkers, realWorkers } from './support/workers.mjs';
import { CUT_SHORT, UNKNOWN_KIND, NOT_UTF8, NO_TAKEOUT, MESSAGES, jsonFault, xmlFault, noTimedPoint } from '../../toolkit/page-texts.mjs';

const A = { lat: 37.5665123, lon: 126.9780456 };
const B = { lat: 35.1795543, lon: 129.0756416 };
const C = { lat: -33.8688197, lon: -151.2092955 };
const T = Date.UTC(2019, 4, 4, 0, 12, 33);          // 2019-05-04 09:12:33 in Seoul
const MIN = 60000;
const at = (place, ms) => ({ ...place, ms });
const iso = (ms) => new Date(ms).toISOString();
// A point as the sink heard it: [ISO time, lat, lon] and the place, when it has one.
const heard = (place, ms, named) => (named ? [iso(ms), place.lat, place.lon, named] : [iso(ms), place.lat, place.lon]);
// The message's place: the first character of `fault` in the text (or the index itself), counted from 1.
const where = (text, fault) => (typeof fault === 'number' ? fault : text.indexOf(fault)) + 1;

// The tests share one page (testOnSharedPage): the reader leaves nothing behind, and the
// helpers are made afresh for each test.
test.beforeEach(async ({ page }) => {
  await page.evaluate(pageHelpers);
});

// Runs in the page: window.readAs reads a file through readElsewhere and tells what the sink
// heard. A file can be streamed in pieces of a given size, refuse text() and arrayBuffer(), or be
// a sparse stand-in for a file too large to make (parts at their places, zeros between).
function pageHelpers() {
  // Content comes as text, as base64, or as the name of content kept in the page before.
  const kept = new Map();
  const bytesOf = (content) => (content.kept !== undefined ? kept.get(content.kept)
    : content.text !== undefined ? new TextEncoder().encode(content.text)
      : Uint8Array.from(atob(content.base64), (c) => c.charCodeAt(0)));
  window.keep = (name, content) => void kept.set(name, bytesOf(content));
  const inPieces = (file, size) => ({
    size: file.size, name: file.name, slice: (...range) => file.slice(...range),
    stream: () => {
      let offset = 0;
      let bytes = null;
      return new ReadableStream({
        async pull(controller) {
          bytes ??= new Uint8Array(await file.slice().arrayBuffer());
          if (offset < bytes.length) controller.enqueue(bytes.slice(offset, offset += size));
          else controller.close();
        },
      });
    },
  });
  window.sparseFile = (parts, size) => ({
    size, name: 'takeout.zip',
    slice(from = 0, to = size) {
      const pieces = [];
      let cursor = from;
      for (const part of parts) {
        const start = Math.max(from, part.at);
        const end = Math.min(to, part.at + part.bytes.length);
        if (start >= end) continue;
        pieces.push(new Uint8Array(start - cursor), part.bytes.subarray(start - part.at, end - part.at));
        cursor = end;
      }
      pieces.push(new Uint8Array(Math.max(0, to - cursor)));
      return new Blob(pieces);
    },
  });
  window.bytesFrom = bytesOf;
  window.recorder = () => {
    const heard = { points: [], skips: 0, progress: [], kinds: [] };
    heard.sink = {
      kind: (kind) => heard.kinds.push(kind),
      point: (ms, lat, lon, place) => {
        heard.early ||= !heard.kinds.length;
        heard.points.push(place ? [new Date(ms).toISOString(), lat, lon, place] : [new Date(ms).toISOString(), lat, lon]);
      },
      skip: () => heard.skips++,
      progress: (done, total) => heard.progress.push([done, total]),
    };
    return heard;
  };
  window.readAs = async (content, { name = 'file', pieces = 0, guarded = false, file = null } = {}) => {
    file ??= new File([bytesOf(content)], name);
    if (guarded) {
      const refuse = () => { throw new Error('the whole file was asked for'); };
      Object.defineProperties(file, { text: { value: refuse }, arrayBuffer: { value: refuse } });
    }
    if (pieces) file = inPieces(file, pieces);
    const heard = window.recorder();
    try {
      const kind = await readElsewhere(file, heard.sink);
      // The sink hears the kind before any point, and only the kind read.
      if (heard.early || heard.kinds.some((told) => told !== kind)) return { error: `told ${heard.kinds} of a file of ${kind}` };
      return { kind, points: heard.points, skips: heard.skips, progress: heard.progress };
    } catch (error) {
      return { error: `${error.name}: ${error.message}`, points: heard.points, skips: heard.skips };
    }
  };
}

const content = (data) => (typeof data === 'string' ? { text: data } : { base64: Buffer.from(data).toString('base64') });

function read(page, data, options = {}) {
  return page.evaluate(([c, o]) => window.readAs(c, o), [content(data), options]);
}

async function expectCases(page, cases) {
  for (const { name, file, kind = 'google', points, skips = 0 } of cases) {
    const result = await read(page, file);
    expect(result, name).toEqual({ kind, points, skips, progress: expect.any(Array) });
  }
}

test.describe('the phone\'s Timeline.json', () => {
  test('paths, visits, activities and raw positions', async ({ page }) => {
    const path = [at(A, T), at(B, T + MIN)];
    await expectCases(page, [
      { name: 'a path\'s points at their own times',
        file: F.timelineText({ semanticSegments: [F.timeline.path(path)] }), points: path.map((p) => heard(p, p.ms)) },
      { name: 'a visit: its place at its start and at its end',
        file: F.timelineText({ semanticSegments: [F.timeline.visit(A, T, T + 60 * MIN)] }),
        points: [heard(A, T), heard(A, T + 60 * MIN)] },
      { name: 'an activity: its start at the start, its end at the end',
        file: F.timelineText({ semanticSegments: [F.timeline.activity(A, B, T, T + 9 * MIN)] }),
        points: [heard(A, T), heard(B, T + 9 * MIN)] },
      { name: 'an activity without start.latLng: the start is skipped and counted',
        file: F.timelineText({ semanticSegments: [F.timeline.activity(null, B, T, T + 9 * MIN)] }),
        points: [heard(B, T + 9 * MIN)], skips: 1 },
      { name: 'raw positions are points, wifi scans and activity records are not',
        file: F.timelineText({ rawSignals: [F.timeline.wifiScan(T), F.timeline.position(at(C, T)), F.timeline.activityRecord(T)] }),
        points: [heard(C, T)] },
      { name: 'the members in another order, the profile first',
        file: F.timelineText({ semanticSegments: [F.timeline.visit(A, T, T + MIN)], rawSignals: [F.timeline.position(at(B, T))],
          userLocationProfile: F.timeline.profile(C) }, ['userLocationProfile', 'rawSignals', 'semanticSegments']),
        points: [heard(B, T), heard(A, T), heard(A, T + MIN)] },
      { name: 'another zone\'s offset gives the same instant',
        file: F.timelineText({ semanticSegments: [F.timeline.path(path, -420), F.timeline.visit(C, T, T + MIN, 330)] }),
        points: [heard(A, T), heard(B, T + MIN), heard(C, T), heard(C, T + MIN)] },
    ]);
  });

  test('points out of range, without a time or with one that does not parse are skipped and counted', async ({ page }) => {
    const segment = F.timeline.path([at(A, T), at(B, T), at(A, T), at(A, T), at(A, T), at(A, T), at(A, T)]);
    const steps = segment.timelinePath;
    steps[0].point = '91°, 126.978°';
    steps[1].point = '37.5°, -180.5°';
    steps[2].point = 'NaN°, 126.978°';
    delete steps[3].time;
    steps[4].time = '2019-05-04 오전 9:12';
    steps[5].time = '2019-02-29T09:12:33.000+09:00';
    steps[6].time = '2019-05-04T09:12:33+09:00';   // no fraction: read
    const result = await read(page, F.timelineText({ semanticSegments: [segment] }));
    expect(result.points).toEqual([heard(A, T)]);
    expect(result.skips).toBe(6);
  });
});

test.describe('the iPhone\'s location-history.json', () => {
  test('numbers in text, geo: places, path minutes from the segment\'s start', async ({ page }) => {
    const path = F.ios.path(T, T + 120 * MIN, [{ ...A, minutes: 0 }, { ...B, minutes: 90 }, { ...C, minutes: 1.5 }]);
    await expectCases(page, [
      { name: 'a path: each point its minutes after its segment\'s start', file: F.iosText([path]),
        points: [heard(A, T), heard(B, T + 90 * MIN), heard(C, T + 1.5 * MIN)] },
      { name: 'a visit and an activity', file: F.iosText([F.ios.visit(A, T, T + 30 * MIN), F.ios.activity(B, C, T, T + MIN)]),
        points: [heard(A, T), heard(A, T + 30 * MIN), heard(B, T), heard(C, T + MIN)] },
      { name: 'a place that is not geo:, a path under a segment without a start',
        file: F.iosText([{ ...F.ios.visit(A, T, T), visit: { topCandidate: { placeLocation: '37.5,126.9' } } },
          { ...path, startTime: undefined }]),
        points: [], skips: 5 },
    ]);
  });
});

test.describe('Takeout\'s Records.json', () => {
  test('E7 places at their timestamps, old files\' timestampMs too', async ({ page }) => {
    await expectCases(page, [
      { name: 'timestamp', file: F.recordsText([at(A, T), at(C, T + MIN)]), points: [heard(A, T), heard(C, T + MIN)] },
      { name: 'timestampMs in text', file: F.recordsText([at(B, T)], true), points: [heard(B, T)] },
      { name: 'out of range, without a time, a time that does not parse',
        file: JSON.stringify({ locations: [F.record(at({ lat: 91, lon: 0 }, T)), F.record(at(A, T)), { latitudeE7: 1, longitudeE7: 1 },
          { ...F.record(at(A, T)), timestamp: 'soon' }, 'not a record'] }),
        points: [heard(A, T)], skips: 4 },
    ]);
  });
});

test.describe('Takeout\'s Semantic month files', () => {
  test('visits with their place\'s name and address, activities with their timed path', async ({ page }) => {
    const place = { ...A, name: '서울시청', address: '서울 중구 세종대로 110' };
    const named = { name: place.name, address: place.address };
    await expectCases(page, [
      { name: 'a place visit at its start and end',
        file: F.semanticText([F.semantic.placeVisit(place, T, T + 45 * MIN)]),
        points: [heard(A, T, named), heard(A, T + 45 * MIN, named)] },
      { name: 'an activity segment: start, end, then its path\'s points; old files\' Ms times',
        file: F.semanticText([F.semantic.activitySegment(A, C, T, T + 20 * MIN, [at(B, T + 5 * MIN)], true)]),
        points: [heard(A, T), heard(C, T + 20 * MIN), heard(B, T + 5 * MIN)] },
      { name: 'a visit without a location', file: JSON.stringify({ timelineObjects: [{ placeVisit: { duration: {} } }] }),
        points: [], skips: 2 },
    ]);
  });
});

test.describe('GPX', () => {
  test('track points, route points and waypoints with their time', async ({ page }) => {
    const track = [at(A, T), at(B, T + MIN)];
    // The page's own export: seven decimals, a desc after the time, escaped text.
    const ours = ['<?xml version="1.0" encoding="UTF-8"?>',
      '<gpx version="1.1" creator="Wayloom" xmlns="http://www.topografix.com/GPX/1/1">',
      '<trk><name>2019-05-04</name>', '<trkseg>',
      `<trkpt lat="${A.lat.toFixed(7)}" lon="${A.lon.toFixed(7)}"><time>${iso(T)}</time><desc>서울 &amp; 중구 · 세종대로 110</desc></trkpt>`,
      '</trkseg>', '</trk>', '</gpx>', ''].join('\n');
    const UNTIMED = `Error: ${noTimedPoint('GPX')}`;
    await expectCases(page, [
      { name: 'GPX 1.1', file: F.gpxTrackText([track]), kind: 'gpx', points: track.map((p) => heard(p, p.ms)) },
      { name: 'GPX 1.0', file: F.gpxTrackText([track], { version: '1.0' }), kind: 'gpx', points: track.map((p) => heard(p, p.ms)) },
      { name: 'prefixed names, two segments', file: F.gpxTrackText([[track[0]], [track[1]]], { prefix: 'gpx:' }), kind: 'gpx',
        points: track.map((p) => heard(p, p.ms)) },
      { name: 'a track point without a time', file: F.gpxTrackText([[A, track[1]]]), kind: 'gpx', points: [heard(B, T + MIN)], skips: 1 },
      { name: 'the page\'s own export', file: ours, kind: 'gpx', points: [heard(A, T)] },
      // gpsbabel writes a table of places and times as waypoints; a waypoint without time is a place, passed over.
      { name: 'timed waypoints alone', file: F.gpxTrackText([], { waypoints: [...track, C] }), kind: 'gpx', points: track.map((p) => heard(p, p.ms)) },
      { name: 'a route\'s timed points, then a track', file: F.gpxTrackText([[at(C, T + 2 * MIN)]], { routes: [track, [A]] }), kind: 'gpx',
        points: [heard(A, T), heard(B, T + MIN), heard(C, T + 2 * MIN)] },
    ]);
    const untimed = [
      ['a track of points without time', F.gpxTrackText([[A, B]])],
      ['waypoints and a route without time', F.gpxTrackText([], { waypoints: [A], routes: [[B, C]] })],
      ['no point at all', F.gpxTrackText([[]], { extras: false })],
    ];
    for (const [name, file] of untimed) expect((await read(page, file)).error, name).toBe(UNTIMED);
  });
});

test.describe('KML', () => {
  const track = [at(A, T), at(B, T + MIN), at(C, T + 2 * MIN)];
  const heardTrack = track.map((p) => heard(p, p.ms));
  const seoul = { ...A, name: '서울역 & 광장', address: '서울 용산구 한강대로 405' };
  const UNTIMED = `Error: ${noTimedPoint('KML')}`;

  test('a gx:Track\'s instants and places, in turns or every instant first', async ({ page }) => {
    // The k-th when with the k-th gx:coord; an instant left without its place is counted.
    const unpaired = F.kmlText({ tracks: [track] }).replace(/<gx:coord>[^<]*<\/gx:coord>\n<ExtendedData>/, '<ExtendedData>');
    await expectCases(page, [
      { name: 'as Timeline wrote a day', file: F.kmlText({ tracks: [track] }), kind: 'kml', points: heardTrack },
      { name: 'as KML\'s reference shows it', file: F.kmlText({ tracks: [track] }, { firstTimes: true }), kind: 'kml', points: heardTrack },
      { name: 'two tracks', file: F.kmlText({ tracks: [track.slice(0, 1), track.slice(1)] }), kind: 'kml', points: heardTrack },
      { name: 'an instant without its place', file: unpaired, kind: 'kml', points: heardTrack.slice(0, 2), skips: 1 },
    ]);
  });

  test('timed placemarks: a stamped point, a stay over a span, a move from its first place to its last', async ({ page }) => {
    const named = { name: seoul.name, address: seoul.address };
    await expectCases(page, [
      { name: 'a point at its TimeStamp', file: F.kmlText({ placemarks: [{ point: B, stamp: T }] }), kind: 'kml', points: [heard(B, T)] },
      { name: 'a stay: its place at the span\'s begin and end, named', kind: 'kml',
        file: F.kmlText({ placemarks: [{ point: seoul, span: [T, T + 30 * MIN], name: seoul.name, address: seoul.address }] }),
        points: [heard(A, T, named), heard(A, T + 30 * MIN, named)] },
      { name: 'a move: the line\'s first place at the begin, its last at the end, not named', kind: 'kml',
        file: F.kmlText({ placemarks: [{ line: [A, C, B], span: [T, T + 9 * MIN], name: 'Walking' }] }),
        points: [heard(A, T), heard(B, T + 9 * MIN)] },
      { name: 'an untimed placemark is a place, passed over', kind: 'kml',
        file: F.kmlText({ placemarks: [{ point: C }, { point: B, stamp: T }] }), points: [heard(B, T)] },
      { name: 'a day as Timeline wrote it: a stay, a move, a stay', kind: 'kml',
        file: F.kmlText({ placemarks: [{ point: A, span: [T, T + MIN] }, { line: [A, B], span: [T + MIN, T + 5 * MIN] },
          { point: B, span: [T + 5 * MIN, T + 9 * MIN] }] }),
        points: [heard(A, T), heard(A, T + MIN), heard(A, T + MIN), heard(B, T + 5 * MIN), heard(B, T + 5 * MIN), heard(B, T + 9 * MIN)] },
    ]);
    const untimed = [['an empty document', F.kmlText({})], ['untimed placemarks', F.kmlText({ placemarks: [{ point: A }, { line: [A, B] }] })]];
    for (const [name, file] of untimed) expect((await read(page, file)).error, name).toBe(UNTIMED);
  });
});

test.describe('GeoJSON', () => {
  const UNTIMED = `Error: ${noTimedPoint('GeoJSON')}`;

  test('Point features with a time in their properties: timestamp as ISO or seconds, time, date', async ({ page }) => {
    const points = [at(A, T), at(B, T + MIN + 500)];
    const heardPoints = points.map((p) => heard(p, p.ms));
    const times = [
      ['timestamp as ISO text', (p) => ({ timestamp: F.isoTime(p.ms, 540) })],
      ['timestamp in seconds', (p) => ({ timestamp: p.ms / 1000 })],
      ['timestamp in seconds, as text', (p) => ({ timestamp: String(p.ms / 1000) })],
      ['timestamp in milliseconds', (p) => ({ timestamp: p.ms })],
      ['time', (p) => ({ time: F.isoTime(p.ms) })],
      ['date', (p) => ({ date: F.isoTime(p.ms, -420) })],
    ];
    await expectCases(page, times.map(([name, timeOf]) => ({ name, file: F.geojsonText(points, timeOf), kind: 'geojson', points: heardPoints })));
    const line = { type: 'Feature', geometry: { type: 'LineString', coordinates: [[C.lon, C.lat], [A.lon, A.lat]] }, properties: { time: iso(T) } };
    await expectCases(page, [
      { name: 'a point without a time is counted; a line is passed over', kind: 'geojson',
        file: F.geojsonText([...points, at(C, T)], (p) => (p.lat === C.lat ? { name: 'C' } : { time: iso(p.ms) }), [line]),
        points: heardPoints, skips: 1 },
    ]);
    const untimed = [['points without time', F.geojsonText(points, () => ({}))], ['no feature', F.geojsonText([])],
      ['a feature of no geometry', '{"type": "FeatureCollection", "features": [{"type": "Feature"}]}']];
    for (const [name, file] of untimed) expect((await read(page, file)).error, name).toBe(UNTIMED);
  });
});

test('the same place as degrees, geo:, E7 and GPX gives the same coordinates', async ({ page }) => {
  const files = [F.timelineText({ rawSignals: [F.timeline.position(at(C, T))] }), F.iosText([F.ios.visit(C, T, T)]),
    F.recordsText([at(C, T)]), F.semanticText([F.semantic.placeVisit({ ...C, name: '', address: '' }, T, T)]),
    F.gpxTrackText([[at(C, T)]]), F.kmlText({ tracks: [[at(C, T)]] }), F.kmlText({ placemarks: [{ point: C, stamp: T }] }),
    F.geojsonText([at(C, T)])];
  for (const file of files) {
    const { points } = await read(page, file);
    expect(points.map(([, lat, lon]) => [lat, lon]), file.slice(0, 60)).toContainEqual([C.lat, C.lon]);
  }
});

test('times: ISO with any offset, with or without fractions, and milliseconds in text', async ({ page }) => {
  const forms = ['2019-05-04T09:12:33.000+09:00', '2019-05-04T00:12:33Z', '2019-05-04T00:12:33.5Z', '2019-05-03T17:12:33.123456-07:00',
    '2019-05-04T05:42:33+0530', '2019-05-04T00:12Z', '2020-02-29T23:59:59.999Z', '1969-07-20T20:17:40Z',
    'Sat, 04 May 2019 00:12:33 GMT'];
  const expected = forms.map((text) => [text, Date.parse(text)]);
  expected.push(['1556928753000', 1556928753000], ['2019-05-04T00:12:33', T], ['2019-05-04t00:12:33z', T], ['2019-02-29T00:00:00Z', null],
    ['2019-05-04T24:00:00Z', null], ['2019-05-04T09:12:33+09', T], ['yesterday', null], ['May 4 2019', null]);
  // Across five years and many zones, the quick reading agrees with Date.parse.
  for (let k = 0; k < 300; k++) {
    const ms = Date.UTC(2016, 0, 1) + Math.floor(((k * 7919) % 1000) / 1000 * 5 * 365 * 86400000) + k;
    const text = F.isoTime(ms, ((k % 53) - 26) * 30);
    expected.push([text, Date.parse(text)]);
  }
  const got = await page.evaluate((texts) => texts.map((text) => {
    const ms = instantOf(text);
    return [text, Number.isNaN(ms) ? null : ms];
  }), expected.map(([text]) => text));
  expect(got).toEqual(expected);
});

test('a damaged, cut or unknown file fails with what is wrong and where', async ({ page }) => {
  const timeline = F.timelineText({ semanticSegments: [F.timeline.path([at(A, T), at(B, T)]), F.timeline.visit(A, T, T)] });
  const ios = F.iosText([F.ios.visit(A, T, T), F.ios.visit(B, T, T)]);
  const records = F.recordsText([at(A, T), at(B, T)]);
  const gpx = F.gpxTrackText([[at(A, T), at(B, T)]]);
  const kml = F.kmlText({ tracks: [[at(A, T), at(B, T)]] });
  const geojson = F.geojsonText([at(A, T), at(B, T)]);
  const json = (text, fault) => `Error: ${jsonFault(where(text, fault))}`;
  const xml = (text, fault) => `Error: ${xmlFault(where(text, fault))}`;
  const broken = {
    missingComma: timeline.replace('},\n    {\n      "startTime"', '}\n    {\n      "startTime"'),
    badToken: timeline.replace('"time": "', '"time": x"'),
    strayBracket: records.replace('"accuracy": 14,', '"accuracy": 14],'),
    trailing: ios + ' []',
    controlInString: records.replace('"WIFI"', '"WI\tFI"'),
    mismatched: gpx.replace('</trkseg>', '</trk>'),
    unquoted: gpx.replace(`lat="${B.lat}"`, `lat=${B.lat}`),
    bareAmpersand: gpx.replace('track &amp; field', 'track & field'),
  };
  const cases = [
    ['Timeline cut inside a path point', timeline.slice(0, timeline.indexOf('"time"') + 10), `Error: ${CUT_SHORT}`],
    ['iPhone export cut between segments', ios.slice(0, ios.lastIndexOf('},') + 2), `Error: ${CUT_SHORT}`],
    ['Records cut inside a key', records.slice(0, records.lastIndexOf('"latitu') + 4), `Error: ${CUT_SHORT}`],
    ['Records cut right after a record', records.slice(0, records.indexOf('},\n') + 1), `Error: ${CUT_SHORT}`],
    ['GPX cut inside a tag', gpx.slice(0, gpx.lastIndexOf('<trkpt') + 12), `Error: ${CUT_SHORT}`],
    ['GPX cut before its end tag', gpx.slice(0, gpx.indexOf('</gpx>')), `Error: ${CUT_SHORT}`],
    ['a missing comma between segments', broken.missingComma,
      json(broken.missingComma, broken.missingComma.indexOf('}\n    {\n      "startTime"') + 6)],
    ['a bad token inside an element', broken.badToken, json(broken.badToken, broken.badToken.indexOf(': x"') + 2)],
    ['a stray bracket inside a record', broken.strayBracket, json(broken.strayBracket, '],')],
    ['text after the top value', broken.trailing, json(broken.trailing, '[]')],
    ['a tab inside a string', broken.controlInString, json(broken.controlInString, '\t')],
    ['an end tag that does not match', broken.mismatched, xml(broken.mismatched, '</trk>')],
    ['an attribute without quotes', broken.unquoted, xml(broken.unquoted, `<trkpt lat=${B.lat}`)],
    ['a bare ampersand', broken.bareAmpersand, xml(broken.bareAmpersand, 'track &')],
    ['text that is not UTF-8', Buffer.concat([Buffer.from('{"locations": ["'), Buffer.from([0xc3, 0x28]), Buffer.from('"]}')]),
      `Error: ${NOT_UTF8}`],
    ['plain text', 'lat,lon,time\n37.5,126.9,2019-05-04', `Error: ${UNKNOWN_KIND}`],
    ['XML of another kind', '<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0"/></svg>', `Error: ${UNKNOWN_KIND}`],
    ['JSON of another kind', '{"type": "Topology", "objects": {"places": {"type": "GeometryCollection", "geometries": []}}}', `Error: ${UNKNOWN_KIND}`],
    ['KML cut inside a track', kml.slice(0, kml.indexOf('<gx:coord>') + 14), `Error: ${CUT_SHORT}`],
    ['KML whose tags do not nest', kml.replace('</gx:Track>', '</Track>'), xml(kml.replace('</gx:Track>', '</Track>'), '</Track>')],
    ['GeoJSON cut inside a feature', geojson.slice(0, geojson.indexOf('"properties"')), `Error: ${CUT_SHORT}`],
    ['an empty file', '', `Error: ${UNKNOWN_KIND}`],
  ];
  // Where a piece of the stream ends right after an element, the text after it is checked alone.
  const colon = records.replace('},\n', '}:\n');
  const end = colon.indexOf('}:\n') + 1;
  cases.push(['a colon between two records, where a piece ends', colon, json(colon, end), end]);
  for (const [name, file, error, pieces] of cases) {
    const result = await read(page, file, { pieces });
    expect(result.error, name).toBe(error);
  }
});

test('read in pieces of any size, escapes and Korean split anywhere, the points are the same', async ({ page }) => {
  const tricky = { ...B, name: '따옴표 "}]\\" 와 \\\\ 역슬래시 😀', address: '서울 [중구] {세종대로} 110\n' };
  const file = F.timelineText({
    semanticSegments: [F.timeline.path([at(A, T), at(B, T + MIN)]), F.timeline.visit(C, T, T + MIN)],
    rawSignals: [F.timeline.wifiScan(T), F.timeline.position(at(B, T))],
    userLocationProfile: { note: tricky.name, '키 "이름"': [tricky.address, { '}': ']' }] },
  }, ['userLocationProfile', 'semanticSegments', 'rawSignals']);
  const semantic = F.semanticText([F.semantic.placeVisit(tricky, T, T + MIN), F.semantic.activitySegment(A, C, T, T + MIN, [at(B, T)])]);
  const gpx = F.gpxTrackText([[at(A, T), at(B, T), at(C, T)]])
    .replace('<trkseg>', '<trkseg><!-- 주석 > < --><desc><![CDATA[<b>서울 & 부산</b>]]></desc>')
    .replace('<ele>', '<desc>&#xC11C;&#50872; &lt;&amp;&gt;</desc><ele>');
  const kml = F.kmlText({ tracks: [[at(A, T), at(B, T + MIN)]], placemarks: [{ point: C, span: [T, T + MIN], name: tricky.name, address: tricky.address }] });
  const geojson = F.geojsonText([at(A, T), at(B, T), at(C, T + MIN)], (p) => ({ time: iso(p.ms), note: tricky.name }));
  for (const text of [file, semantic, gpx, kml, geojson]) {
    const whole = await read(page, text);
    expect(whole.points.length, text.slice(0, 40)).toBeGreaterThan(2);
    for (const pieces of [1, 2, 3, 5, 64]) {
      expect(await read(page, text, { pieces }), `pieces of ${pieces} bytes`).toEqual({ ...whole, progress: expect.any(Array) });
    }
  }
});

// A file read whole is decoded in slices of 64 KiB: text of three- and four-byte characters puts
// a character across nearly every slice's end and every piece's. Whatever the cuts, the names
// are whole; a byte-order mark before the text is left out; a byte that is not UTF-8 deep in, or
// a character cut at the end, fails the file.
test('text of many-byte characters is decoded whole wherever slices and pieces end', async ({ page }) => {
  const name = (k) => `${k} ${'서울특별시 중구 세종대로 😀 '.repeat(40)}`;
  const visits = Array.from({ length: 300 }, (_, k) => F.semantic.placeVisit({ ...A, name: name(k), address: '' }, T + k * MIN, T + k * MIN + 1000));
  const text = F.semanticText(visits);
  const bytes = Buffer.from(text);
  const deep = bytes.indexOf('세종대로', bytes.length * 0.8);
  const cases = [
    ['as it is', bytes], ['after a byte-order mark', Buffer.concat([Buffer.from('\uFEFF'), bytes])],
    ['with a byte that is not UTF-8 deep in', Buffer.concat([bytes.subarray(0, deep + 1), Buffer.from([0x41]), bytes.subarray(deep + 2)])],
    ['cut inside its last character', Buffer.concat([bytes, Buffer.from('서').subarray(0, 2)])],
  ];
  const names = visits.flatMap((_, k) => [name(k), name(k)]);
  for (const [how, file] of cases) {
    await page.evaluate(([n, c]) => window.keep(n, c), [how, content(file)]);
    for (const pieces of [0, 4093]) {
      const result = await page.evaluate(([n, o]) => window.readAs({ kept: n }, o), [how, { pieces }]);
      const got = result.error ?? result.points.map((point) => point[3].name);
      expect(got, `${how}, pieces of ${pieces || 'any'} bytes`).toEqual(how.startsWith('with') || how.startsWith('cut')
        ? `Error: ${NOT_UTF8}` : names);
    }
  }
});

test('long files: elements found by the text between them, wherever it also stands, and faults deep in', async ({ page }) => {
  test.slow();   // megabytes of fixtures through the browser, twice each
  const visits = Array.from({ length: 2000 }, (_, k) => F.semantic.placeVisit(
    { ...(k % 2 ? A : B), name: `장소 ${k} },{ "}]`, address: '},\n    {' }, T + k * MIN, T + k * MIN + 1000));
  const moves = Array.from({ length: 1000 }, (_, k) => F.semantic.activitySegment(A, B, T + k * MIN, T + k * MIN + 1000,
    [at(C, T + k * MIN + 500), at(A, T + k * MIN + 600)]));
  const records = F.recordsText(Array.from({ length: 12000 }, (_, k) => at(k % 2 ? A : C, T + k * 1000)));
  const badAt = records.indexOf('"latitudeE7"', records.length * 0.7);
  const damaged = records.slice(0, badAt) + '"latitudeE7" 1' + records.slice(badAt + '"latitudeE7":'.length);
  const cases = [
    ['pretty-printed, partings inside names', F.semanticText(visits), { points: 4000, skips: 0, last: iso(T + 1999 * MIN + 1000) }],
    ['compact, partings inside names and nested elements', JSON.stringify({ timelineObjects: [...visits, ...moves] }),
      { points: 8000, skips: 0, last: iso(T + 999 * MIN + 600) }],
    ['a damaged record deep in', damaged,
      { error: `Error: ${jsonFault(where(damaged, damaged.indexOf('"latitudeE7" 1') + 13))}` }],
    ['cut deep in', records.slice(0, badAt), { error: `Error: ${CUT_SHORT}` }],
  ];
  for (const [name, text, expected] of cases) {
    await page.evaluate(([n, c]) => window.keep(n, c), [name, content(text)]);
    for (const pieces of [0, 4093]) {
      const result = await page.evaluate(([n, o]) => window.readAs({ kept: n }, o), [name, { pieces }]);
      const got = result.error ? { error: result.error }
        : { points: result.points.length, skips: result.skips, last: result.points.at(-1)[0] };
      expect(got, `${name}, pieces of ${pieces || 'any'} bytes`).toEqual(expected);
    }
  }
});

test('a file is streamed: one whose text() and arrayBuffer() throw is still read, and progress ends at its size', async ({ page }) => {
  const points = Array.from({ length: 20000 }, (_, k) => at(k % 2 ? A : B, T + k * 1000));
  const text = F.recordsText(points);
  const result = await read(page, text, { guarded: true });
  expect(result.points).toHaveLength(points.length);
  const size = Buffer.byteLength(text);
  expect(result.progress.at(-1)).toEqual([size, size]);
  const dones = result.progress.map(([done]) => done);
  expect(dones, 'progress only goes forward').toEqual([...dones].sort((a, b) => a - b));
});

test('the kind is told by the content, not the name', async ({ page }) => {
  const gpx = await read(page, F.gpxTrackText([[at(A, T)]]), { name: 'Timeline.json' });
  const timeline = await read(page, F.timelineText({ semanticSegments: [F.timeline.visit(A, T, T)] }), { name: 'track.gpx' });
  const kml = await read(page, F.kmlText({ tracks: [[at(A, T)]] }), { name: 'points.geojson' });
  const geojson = await read(page, F.geojsonText([at(A, T)]), { name: 'day.kml' });
  expect([gpx.kind, timeline.kind, kml.kind, geojson.kind]).toEqual(['gpx', 'google', 'kml', 'geojson']);
});

test.describe('stopping', () => {
  test('aborting stops the reading with an AbortError, soon after', async ({ page }) => {
    const text = F.recordsText(Array.from({ length: 50000 }, (_, k) => at(A, T + k * 1000)));
    const result = await page.evaluate(async (c) => {
      const heard = window.recorder();
      const stop = new AbortController();
      heard.sink.point = () => {
        heard.points.push(1);
        stop.abort();
      };
      const file = new File([window.bytesFrom(c)], 'Records.json');
      return readElsewhere(file, heard.sink, stop.signal).then(() => 'read to the end', (error) => ({ name: error.name, points: heard.points.length }));
    }, content(text));
    expect(result.name).toBe('AbortError');
    expect(result.points, 'points after the abort').toBeLessThan(1000);
  });

  test('aborting while the file gives nothing yet, and before the start', async ({ page }) => {
    const names = await page.evaluate(async () => {
      const stalled = { size: 1e6, slice: () => new Blob(['{']),
        stream: () => new ReadableStream({ start: (controller) => controller.enqueue(new TextEncoder().encode('{"locations":[')) }) };
      const sink = window.recorder().sink;
      const stop = new AbortController();
      const reading = readElsewhere(stalled, sink, stop.signal).catch((error) => error.name);
      setTimeout(() => stop.abort(), 50);
      const before = await readElsewhere(new File(['[]'], 'x'), sink, AbortSignal.abort()).catch((error) => error.name);
      return [await reading, before];
    });
    expect(names).toEqual(['AbortError', 'AbortError']);
  });
});

test.describe('the Takeout ZIP', () => {
  const month = (place, start) => F.semanticText([F.semantic.placeVisit(place, start, start + MIN)]);
  const seoul = { ...A, name: '서울역', address: '서울 용산구 한강대로 405' };
  const busan = { ...B, name: 'Busan Station', address: '206 Jungang-daero, Busan' };
  const may = Date.UTC(2019, 4, 2);
  const december = Date.UTC(2018, 11, 30);

  test('its Records.json and Semantic month files, in folders of any language, are read: Records first, months oldest first; nothing else', async ({ page }) => {
    const archive = zip([
      { name: 'Takeout/archive_browser.html', data: '<html></html>' },
      { name: 'Takeout/위치 기록/Semantic Location History/2019/2019_MAY.json', data: month(seoul, may) },
      { name: 'Takeout/Location History/Semantic Location History/2018/2018_DECEMBER.json', data: month(busan, december), store: true },
      { name: 'Takeout/위치 기록/Records.json', data: F.recordsText([at(C, T), at(A, T + MIN)]) },
      { name: 'Takeout/위치 기록/Settings.json', data: '{"deviceSettings": []}' },
      { name: 'Takeout/위치 기록/Timeline Edits.json', data: '{"timelineEdits": []}' },
      { name: 'Takeout/Google 포토/IMG_0001.jpg', data: Buffer.from([0xff, 0xd8, 0xff, 0xe0]), store: true },
    ]);
    const result = await read(page, archive, { name: 'takeout-20240101.zip' });
    const place = ({ name, address }) => ({ name, address });
    const e7 = (p) => ({ lat: F.e7(p.lat) / 1e7, lon: F.e7(p.lon) / 1e7 });
    expect(result).toEqual({
      kind: 'google', skips: 0, progress: expect.any(Array),
      points: [heard(e7(C), T), heard(e7(A), T + MIN), heard(B, december, place(busan)), heard(B, december + MIN, place(busan)),
        heard(A, may, place(seoul)), heard(A, may + MIN, place(seoul))],
    });
    const size = archive.length - 22;   // the progress counts the entries' deflated bytes, not the whole file
    expect(result.progress.at(-1)[0]).toBe(result.progress.at(-1)[1]);
    expect(result.progress.at(-1)[1]).toBeLessThan(size);
  });

  test('a ZIP of Records.json alone is Google\'s; one of neither is not ours to read; a damaged one says so', async ({ page }) => {
    const records = zip([{ name: 'Takeout/위치 기록/Records.json', data: F.recordsText([at(C, T)]) }]);
    expect(await read(page, records)).toEqual({ kind: 'google', skips: 0, progress: expect.any(Array), points: [heard({ lat: F.e7(C.lat) / 1e7, lon: F.e7(C.lon) / 1e7 }, T)] });
    const phone = zip([{ name: 'routes/2019-05-04.json', data: '{}' }, { name: 'excel/Wayloom_2019-05-04.xlsx', data: 'x' }]);
    const semantic = zip([{ name: 'Takeout/Location History/Semantic Location History/2019/2019_MAY.json', data: month(seoul, may) }]);
    // A deflate block of the reserved type.
    const damaged = zip([{ name: 'Takeout/Location History/Semantic Location History/2019/2019_MAY.json', data: 'x', raw: [0xff, 0xff] }]);
    const gpxInside = zip([{ name: 'Takeout/위치 기록/Records.json', data: F.gpxTrackText([[at(A, T)]]) }]);
    const cases = [
      ['the phone\'s own archive', phone, `NotElsewhere: ${NO_TAKEOUT}`],
      ['damaged deflated data', damaged, `Error: ${MESSAGES.entry}`],
      ['cut before its end record', semantic.subarray(0, semantic.length - 10), `Error: ${MESSAGES.file}`],
      ['a Records.json that is not Google\'s', gpxInside, `Error: ${UNKNOWN_KIND}`],
    ];
    for (const [name, file, error] of cases) expect((await read(page, file)).error, name).toBe(error);
  });

  // The page inflates the entries where no worker can be made, or the one made cannot inflate
  // (its DecompressionStream taken away); where one can, it is the worker that inflates them.
  test('inflated by a worker or, without one, by the page: the same points, the same faults (sizes and CRC-32 too)', async ({ page }) => {
    const name = 'Takeout/위치 기록/Records.json';
    const text = F.recordsText([at(C, T), at(A, T + MIN)]);
    const length = Buffer.byteLength(text);
    const files = [
      ['sound', zip([{ name, data: text }, { name: 'Takeout/archive_browser.html', data: '<html></html>', store: true }])],
      ['damaged deflated data', zip([{ name, data: 'x', raw: [0xff, 0xff] }])],
      ['cut deflated data', zip([{ name, data: 'x', raw: deflateRawSync(text).subarray(0, 20) }])],
      ['inflated beyond its size', zip([{ name, data: text, size: length - 1 }])],
      ['inflated short of its size', zip([{ name, data: text, size: length + 1 }])],
      ['not the bytes of its CRC-32', zip([{ name, data: text, crc: 0x12345678 }])],
      ['stored, not the bytes of its CRC-32 (no worker is made for it)', zip([{ name, data: text, store: true, crc: 0x12345678 }]), false],
    ];
    const points = [heard({ lat: F.e7(C.lat) / 1e7, lon: F.e7(C.lon) / 1e7 }, T), heard({ lat: F.e7(A.lat) / 1e7, lon: F.e7(A.lon) / 1e7 }, T + MIN)];
    const expected = { kind: 'google', skips: 0, progress: expect.any(Array), points };
    const broken = `Error: ${MESSAGES.entry}`;
    for (const [workers, made] of [['as they are', 1], ['none', 0], ['without DecompressionStream', 1]]) {
      const results = [];
      for (const [, file] of files) {
        await makeWorkers(page, workers);
        const result = await read(page, file).finally(() => realWorkers(page));
        results.push([result.error ?? result, await page.evaluate(() => window.workersMade)]);
      }
      expect(results, workers).toEqual(files.map(([, , deflated = true], k) => [k ? broken : expected, deflated ? made : 0]));
    }
  });

  test('Google\'s location history among a ZIP\'s entries: Records.json and Semantic month files', async ({ page }) => {
    const names = {
      'Takeout/Location History/Semantic Location History/2019/2019_MAY.json': true,
      'Takeout/위치 기록/Semantic Location History/2019/2019_MAY.json': true,
      'Takeout/Historial de ubicaciones/Semantic Location History/2020/2020_DECEMBER.json': true,
      '2019/2019_JANUARY.json': true,
      'Takeout/Location History/Records.json': true,
      'Takeout/위치 기록/Records.json': true,
      'Records.json': true,
      'Takeout/Location History/Semantic Location History/2019/2020_MAY.json': false,
      'Takeout/Location History/Semantic Location History/2019_MAY.json': false,
      'Takeout/Location History/Semantic Location History/2019/2019_May.json': false,
      'Takeout/Location History/Semantic Location History/2019/2019_MAY.json.bak': false,
      'Takeout/Location History/Settings.json': false,
      'Takeout/Location History/OldRecords.json': false,
      'Takeout/Location History/records.json': false,
    };
    expect(await page.evaluate((list) => Object.fromEntries(list.map((name) => [name, isTakeoutName(name)])), Object.keys(names)))
      .toEqual(names);
  });

  test('a ZIP64 directory is read, also beyond 4 GB', async ({ page }) => {
    const entries = [{ name: 'Takeout/Location History/Semantic Location History/2019/2019_MAY.json', data: month(seoul, may) },
      { name: 'Takeout/archive_browser.html', data: '<html></html>', store: true }];
    const listed = await page.evaluate(async ([plain, wide]) => {
      const list = (c) => listZip(new File([window.bytesFrom(c)], 'x.zip'));
      return [await list(plain), await list(wide)];
    }, [content(zip(entries)), content(zip(entries, { zip64: true }))]);
    expect(listed[1]).toEqual(listed[0]);
    expect(listed[0].map((e) => [e.name, e.method])).toEqual([[entries[0].name, 8], [entries[1].name, 0]]);

    // A 5 GB file: a small archive at its start (as a Takeout file starts), the Takeout archive 5 GB in.
    const far = 5 * 2 ** 30;
    const archive = zip(entries, { zip64: true, gap: far });
    const result = await page.evaluate(async ([head, tail, far]) => {
      const file = window.sparseFile([{ at: 0, bytes: window.bytesFrom(head) }, { at: far, bytes: window.bytesFrom(tail) }], far + window.bytesFrom(tail).length);
      const heard = window.recorder();
      const kind = await readElsewhere(file, heard.sink);
      return { kind, list: await listZip(file), points: heard.points.length };
    }, [content(zip([{ name: 'Takeout/archive_browser.html', data: '<html></html>' }])), content(archive), far]);
    expect(result.kind).toBe('google');
    expect(result.points).toBe(2);
    expect(result.list[0].local).toBe(far);
  });
});
