// Writers of location files from other apps, for the tests and benchmarks of the page's reader
// of them: the phone's Timeline.json, the iPhone's location-history.json, Takeout's Records.json
// and Semantic month files, GPX, KML and GeoJSON. They follow the formats' public descriptions; every field
// the reader ignores is written too, so the files have their real shape.
// A point is { lat, lon, ms }; a place is { lat, lon } (with name and address for Semantic).

const pad = (n, width = 2) => String(n).padStart(width, '0');

export const degrees = ({ lat, lon }) => `${lat}°, ${lon}°`;
export const geo = ({ lat, lon }) => `geo:${lat},${lon}`;
export const e7 = (value) => Math.round(value * 1e7);

// ISO text of an instant as seen in a zone `offset` minutes east of UTC ("+09:00"), or in UTC
// with "Z" when offset is null; `fraction` writes milliseconds.
export function isoTime(ms, offset = null, fraction = true) {
  const local = new Date(ms + (offset ?? 0) * 60000).toISOString().slice(0, fraction ? 23 : 19);
  if (offset === null) return local + 'Z';
  const size = Math.abs(offset);
  return `${local}${offset < 0 ? '-' : '+'}${pad(Math.floor(size / 60))}:${pad(size % 60)}`;
}

// The phone's Timeline.json: segments (paths, visits, activities), raw signals and a profile.
export const timeline = {
  path: (points, offset = 540) => ({
    startTime: isoTime(points[0].ms, offset), endTime: isoTime(points.at(-1).ms, offset),
    timelinePath: points.map((p) => ({ point: degrees(p), time: isoTime(p.ms, offset) })),
  }),
  // type: the place's semantic type ("HOME", "INFERRED_WORK", …).
  visit: (place, start, end, offset = 540, type = 'UNKNOWN') => ({
    startTime: isoTime(start, offset), endTime: isoTime(end, offset),
    startTimeTimezoneUtcOffsetMinutes: offset, endTimeTimezoneUtcOffsetMinutes: offset,
    visit: {
      hierarchyLevel: 0, probability: 0.87,
      topCandidate: { placeId: 'ChIJ' + e7(place.lat), semanticType: type, probability: 0.6,
        placeLocation: { latLng: degrees(place) } },
    },
  }),
  // `from` or `to` null leaves that end's latLng out.
  activity: (from, to, start, end, offset = 540) => ({
    startTime: isoTime(start, offset), endTime: isoTime(end, offset),
    startTimeTimezoneUtcOffsetMinutes: offset, endTimeTimezoneUtcOffsetMinutes: offset,
    activity: {
      start: from ? { latLng: degrees(from) } : {}, end: to ? { latLng: degrees(to) } : {},
      distanceMeters: 1234.5, probability: 0.93, topCandidate: { type: 'WALKING', probability: 0.81 },
    },
  }),
  position: (point, offset = 540) => ({
    position: { LatLng: degrees(point), accuracyMeters: 13, altitudeMeters: 41.2, source: 'WIFI',
      timestamp: isoTime(point.ms, offset), speedMetersPerSecond: 0.4 },
  }),
  wifiScan: (ms, offset = 540) => ({
    wifiScan: { deliveryTime: isoTime(ms, offset), devicesRecords: [{ mac: 189831349372045, rawRssi: -71 }] },
  }),
  activityRecord: (ms, offset = 540) => ({
    activityRecord: { probableActivities: [{ type: 'STILL', confidence: 0.92 }], timestamp: isoTime(ms, offset) },
  }),
  profile: (home, work = null) => ({ frequentPlaces: [{ placeId: 'ChIJhome', placeLocation: degrees(home), label: 'HOME' },
    ...(work ? [{ placeId: 'ChIJwork', placeLocation: degrees(work), label: 'WORK' }] : [])] }),
};

// The members in the order given (the export's order may be any).
export function timelineText({ semanticSegments = [], rawSignals = [], userLocationProfile = {} },
  order = ['semanticSegments', 'rawSignals', 'userLocationProfile']) {
  const members = { semanticSegments, rawSignals, userLocationProfile };
  return JSON.stringify(Object.fromEntries(order.map((key) => [key, members[key]])), null, 2);
}

// The iPhone's export: every number written as text, times in UTC.
export const ios = {
  // steps: [{ lat, lon, minutes }], minutes counted from the segment's start.
  path: (start, end, steps) => ({
    endTime: isoTime(end), startTime: isoTime(start),
    timelinePath: steps.map((s) => ({ point: geo(s), durationMinutesOffsetFromStartTime: String(s.minutes) })),
  }),
  visit: (place, start, end, type = 'Unknown') => ({
    endTime: isoTime(end), startTime: isoTime(start),
    visit: { hierarchyLevel: '0', topCandidate: { probability: '0.85', semanticType: type,
      placeID: 'ChIJ' + e7(place.lat), placeLocation: geo(place) }, probability: '0.92' },
  }),
  activity: (from, to, start, end) => ({
    endTime: isoTime(end), startTime: isoTime(start),
    activity: { probability: '0.9', end: geo(to), topCandidate: { type: 'walking', probability: '0.7' },
      distanceMeters: '812.0', start: geo(from) },
  }),
};

export const iosText = (segments) => JSON.stringify(segments, null, 2);

// Takeout's Records.json; `legacy` writes timestampMs (milliseconds as text) as older files do.
export function record(point, legacy = false) {
  return {
    latitudeE7: e7(point.lat), longitudeE7: e7(point.lon), accuracy: 14, source: 'WIFI', deviceTag: 1386478423,
    ...(legacy ? { timestampMs: String(point.ms) } : { timestamp: isoTime(point.ms) }),
  };
}

export const recordsText = (points, legacy = false) => JSON.stringify({ locations: points.map((p) => record(p, legacy)) }, null, 2);

// Takeout's Semantic Location History month files.
const duration = (start, end, legacy) => (legacy
  ? { startTimestampMs: String(start), endTimestampMs: String(end) }
  : { startTimestamp: isoTime(start), endTimestamp: isoTime(end) });

export const semantic = {
  // place: { lat, lon, name, address, type } (type: the place's semantic type, "TYPE_HOME", …)
  placeVisit: (place, start, end, legacy = false) => ({
    placeVisit: {
      location: { latitudeE7: e7(place.lat), longitudeE7: e7(place.lon), placeId: 'ChIJ' + e7(place.lon),
        address: place.address, name: place.name, ...(place.type && { semanticType: place.type }),
        sourceInfo: { deviceTag: 1386478423 }, locationConfidence: 71.2 },
      duration: duration(start, end, legacy), placeConfidence: 'HIGH_CONFIDENCE', visitConfidence: 93,
    },
  }),
  // path: points with times, written as simplifiedRawPath.
  activitySegment: (from, to, start, end, path = [], legacy = false) => ({
    activitySegment: {
      startLocation: { latitudeE7: e7(from.lat), longitudeE7: e7(from.lon), sourceInfo: { deviceTag: 1386478423 } },
      endLocation: { latitudeE7: e7(to.lat), longitudeE7: e7(to.lon) },
      duration: duration(start, end, legacy), distance: 812, activityType: 'WALKING', confidence: 'HIGH',
      waypointPath: { waypoints: [{ latE7: e7(from.lat), lngE7: e7(from.lon) }], source: 'INFERRED' },
      simplifiedRawPath: { points: path.map((p) => ({ latE7: e7(p.lat), lngE7: e7(p.lon), accuracyMeters: 10,
        ...(legacy ? { timestampMs: String(p.ms) } : { timestamp: isoTime(p.ms) }) })) },
    },
  }),
};

export const semanticText = (timelineObjects) => JSON.stringify({ timelineObjects }, null, 2);

// GPX 1.1 (or 1.0) with one track of the given segments; `prefix` ("gpx:") writes every element
// with a namespace prefix; `waypoints` (points) are written as wpt and `routes` (lists of points)
// as rte of rtept, as other tools write a record of moves; `extras` adds a waypoint and a route
// point without time, places rather than moments. A point without ms is written without its time.
export function gpxTrackText(segments, { version = '1.1', prefix = '', extras = true, waypoints = [], routes = [] } = {}) {
  const ns = `http://www.topografix.com/GPX/${version.replace('.', '/')}`;
  const tag = (name) => prefix + name;
  const pointTag = (name, p) => `<${tag(name)} lat="${p.lat}" lon="${p.lon}"><${tag('ele')}>38.5</${tag('ele')}>`
    + (p.ms === undefined ? '' : `<${tag('time')}>${new Date(p.ms).toISOString()}</${tag('time')}>`) + `</${tag(name)}>`;
  const xmlns = prefix ? `xmlns:${prefix.slice(0, -1)}="${ns}"` : `xmlns="${ns}"`;
  return ['<?xml version="1.0" encoding="UTF-8"?>',
    `<${tag('gpx')} version="${version}" creator="elsewhere-files" ${xmlns}>`,
    // 1.1 keeps the file's time in metadata, 1.0 right under the root.
    version === '1.0' ? `<${tag('time')}>2019-01-01T00:00:00Z</${tag('time')}>`
      : `<${tag('metadata')}><${tag('time')}>2019-01-01T00:00:00Z</${tag('time')}></${tag('metadata')}>`,
    ...(extras ? [`<${tag('wpt')} lat="1" lon="2"><${tag('name')}>집</${tag('name')}></${tag('wpt')}>`,
      `<${tag('rte')}><${tag('rtept')} lat="3" lon="4"><${tag('name')}>출발</${tag('name')}></${tag('rtept')}></${tag('rte')}>`] : []),
    ...waypoints.map((p) => pointTag('wpt', p)),
    ...routes.map((points) => `<${tag('rte')}><${tag('name')}>경로</${tag('name')}>\n${points.map((p) => pointTag('rtept', p)).join('\n')}\n</${tag('rte')}>`),
    `<${tag('trk')}><${tag('name')}>track &amp; field</${tag('name')}>`,
    ...segments.map((points) => `<${tag('trkseg')}>\n${points.map((p) => pointTag('trkpt', p)).join('\n')}\n</${tag('trkseg')}>`),
    `</${tag('trk')}>`, `</${tag('gpx')}>`, ''].join('\n');
}

// KML 2.2 with Google's gx extension. Each track is a gx:Track in a Placemark, as Google's
// Timeline wrote a day: its instants (when) and places (gx:coord, "lon lat alt") in turns, or, with
// `firstTimes`, every instant before every place, as KML's reference shows it. Each placemark
// ({ point | line, stamp | span, name, address }) is a Placemark: `point` a place, `line` a list of
// places, `stamp` an instant (TimeStamp), `span` [begin, end] (TimeSpan), as Timeline wrote a
// day's visits and moves. An untimed placemark has neither.
export function kmlText({ tracks = [], placemarks = [] }, { firstTimes = false } = {}) {
  const coord = (p) => `${p.lon} ${p.lat} 0`;
  const tuple = (p) => `${p.lon},${p.lat},0`;
  const track = (points) => {
    const whens = points.map((p) => `<when>${isoTime(p.ms, 540)}</when>`);
    const coords = points.map((p) => `<gx:coord>${coord(p)}</gx:coord>`);
    const body = firstTimes ? [...whens, ...coords] : whens.flatMap((when, k) => [when, coords[k]]);
    return ['<Placemark>', '<name>Location history</name>', '<styleUrl>#multiTrack</styleUrl>',
      '<gx:Track>', '<altitudeMode>clampToGround</altitudeMode>', ...body,
      '<ExtendedData><SchemaData schemaUrl="#schema"><gx:SimpleArrayData name="accuracy"><gx:value>12</gx:value></gx:SimpleArrayData></SchemaData></ExtendedData>',
      '</gx:Track>', '</Placemark>'].join('\n');
  };
  const placemark = ({ point, line, stamp, span, name = '', address = '' }) => ['<Placemark>',
    `<name>${escapeXml(name)}</name>`, `<address>${escapeXml(address)}</address>`, '<description>From Timeline</description>',
    point ? `<Point><coordinates>${tuple(point)}</coordinates></Point>`
      : `<LineString><altitudeMode>clampToGround</altitudeMode><coordinates>\n${line.map(tuple).join(' ')}\n</coordinates></LineString>`,
    ...(stamp !== undefined ? [`<TimeStamp><when>${isoTime(stamp)}</when></TimeStamp>`] : []),
    ...(span ? [`<TimeSpan><begin>${isoTime(span[0])}</begin><end>${isoTime(span[1])}</end></TimeSpan>`] : []),
    '</Placemark>'].join('\n');
  return ['<?xml version="1.0" encoding="UTF-8"?>',
    '<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">',
    '<Document>', '<name>Location history from 2019-05-04 to 2019-05-04</name>', '<open>1</open>',
    '<Style id="track"><LineStyle><color>ff0000ff</color><width>4</width></LineStyle></Style>',
    ...tracks.map(track), ...placemarks.map(placemark), '</Document>', '</kml>', ''].join('\n');
}

const escapeXml = (text) => text.replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' })[c]);

// A GeoJSON FeatureCollection of Point features; `timeOf(point)` gives the properties that carry
// its time (timestamp as ISO text by default); `others` are features added as they are.
export function geojsonText(points, timeOf = (p) => ({ timestamp: isoTime(p.ms) }), others = []) {
  const feature = (p) => ({ type: 'Feature', geometry: { type: 'Point', coordinates: [p.lon, p.lat, 38.5] },
    properties: { ...timeOf(p), accuracy: 12, speed: 0.4, battery_level: 0.81 } });
  return JSON.stringify({ type: 'FeatureCollection', features: [...points.map(feature), ...others] }, null, 2);
}
