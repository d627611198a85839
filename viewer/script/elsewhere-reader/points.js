/* -- points of each kind -- */

// The phone's Timeline.json and the iPhone's export hold the same segments, written otherwise:
// a visit's place at its start and at its end, an activity's start and end places, a path's
// points. The phone writes places as "37.5665°, 126.978°" and a path point's time as ISO text;
// the iPhone writes places as "geo:37.5665,126.978", every number in text, and a path point's
// time in minutes from its segment's start.
const PHONE_SEGMENTS = {
  read: readDegrees,
  visitPlace: (visit) => field(field(visit.topCandidate, 'placeLocation'), 'latLng'),
  endPlace: (end) => field(end, 'latLng'),
  stepTime: (step) => instantOf(step.time),
};
const IPHONE_SEGMENTS = {
  read: readGeo,
  visitPlace: (visit) => field(visit.topCandidate, 'placeLocation'),
  endPlace: (end) => end,
  stepTime: (step, start) => start + numberOf(step.durationMinutesOffsetFromStartTime) * 60000,
};

function takeAndroidSegment(r, segment) {
  takeSegment(r, segment, PHONE_SEGMENTS);
}

function takeIosSegment(r, segment) {
  takeSegment(r, segment, IPHONE_SEGMENTS);
  if (isRecord(segment) && SEGMENT_KEYS.some((key) => key in segment)) r.known = 'google';
}

function takeSegment(r, segment, form) {
  if (!isRecord(segment)) return;
  const start = instantOf(segment.startTime);
  const end = instantOf(segment.endTime);
  const visit = segment.visit;
  if (isRecord(visit)) {
    const place = form.visitPlace(visit);
    placePoint(r, form.read, place, start);
    placePoint(r, form.read, place, end);
    const label = googleLabel(field(visit.topCandidate, 'semanticType'));
    if (label && form.read(place)) r.sink.label?.(label, scanning.lat, scanning.lon, false);
  }
  const activity = segment.activity;
  if (isRecord(activity)) {
    placePoint(r, form.read, form.endPlace(activity.start), start);
    placePoint(r, form.read, form.endPlace(activity.end), end);
  }
  const path = segment.timelinePath;
  if (!Array.isArray(path)) return;
  for (let k = 0; k < path.length; k++) {
    const step = path[k];
    if (isRecord(step)) placePoint(r, form.read, step.point, form.stepTime(step, start));
    else r.sink.skip();
  }
}

// Only a raw signal with a position is a point; wifi scans and activity records are not.
function takeRawSignal(r, signal) {
  const position = field(signal, 'position');
  if (position === undefined) return;
  if (!isRecord(position)) return r.sink.skip();
  placePoint(r, readDegrees, position.LatLng ?? position.latLng, instantOf(position.timestamp));
}

// Takeout's Records.json; older files give the time as milliseconds in text.
function takeRecord(r, record) {
  if (!isRecord(record)) return r.sink.skip();
  e7Point(r, record.latitudeE7, record.longitudeE7, instantOf(record.timestamp ?? record.timestampMs), null);
}

// A Semantic month: a visit's place at its start and end, with the place's name and address;
// an activity's start and end and the timed points of its path.
function takeSemanticObject(r, item) {
  const visit = field(item, 'placeVisit');
  if (isRecord(visit)) {
    const location = isRecord(visit.location) ? visit.location : {};
    const place = { name: textOr(location.name), address: textOr(location.address) };
    const [start, end] = durationOf(visit.duration);
    e7Point(r, location.latitudeE7, location.longitudeE7, start, place);
    e7Point(r, location.latitudeE7, location.longitudeE7, end, place);
    const [label, lat, lon] = [googleLabel(location.semanticType), numberOf(location.latitudeE7) / 1e7, numberOf(location.longitudeE7) / 1e7];
    if (label && Math.abs(lat) <= 90 && Math.abs(lon) <= 180) r.sink.label?.(label, lat, lon, false);
    takeRawPath(r, visit.simplifiedRawPath);
  }
  const activity = field(item, 'activitySegment');
  if (isRecord(activity)) {
    const [start, end] = durationOf(activity.duration);
    e7Point(r, field(activity.startLocation, 'latitudeE7'), field(activity.startLocation, 'longitudeE7'), start, null);
    e7Point(r, field(activity.endLocation, 'latitudeE7'), field(activity.endLocation, 'longitudeE7'), end, null);
    takeRawPath(r, activity.simplifiedRawPath);
  }
}

function durationOf(duration) {
  if (!isRecord(duration)) return [NaN, NaN];
  return [instantOf(duration.startTimestamp ?? duration.startTimestampMs),
    instantOf(duration.endTimestamp ?? duration.endTimestampMs)];
}

function takeRawPath(r, path) {
  const points = field(path, 'points');
  if (!Array.isArray(points)) return;
  for (const point of points) {
    if (isRecord(point)) e7Point(r, point.latE7, point.lngE7, instantOf(point.timestamp ?? point.timestampMs), null);
    else r.sink.skip();
  }
}

// The phone's profile names its owner's home and work among its frequent places.
function takeProfile(r, profile) {
  const places = field(profile, 'frequentPlaces');
  if (!Array.isArray(places)) return;
  for (const place of places) {
    const label = googleLabel(field(place, 'label'));
    const where = field(place, 'placeLocation');
    if (label && readDegrees(typeof where === 'string' ? where : field(where, 'latLng'))) {
      r.sink.label?.(label, scanning.lat, scanning.lon, true);
    }
  }
}

// HOME or WORK, as Google's kinds write a place's semantic type ("HOME", "INFERRED_WORK",
// "Inferred Home", "TYPE_HOME"); null for any other.
function googleLabel(type) {
  if (typeof type !== 'string') return null;
  const kind = type.toUpperCase().replace(/[\s-]+/g, '_').replace(/^TYPE_/, '').replace(/^INFERRED_/, '');
  return kind === 'HOME' || kind === 'WORK' ? kind : null;
}

function isRecord(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function field(value, name) {
  return typeof value === 'object' && value !== null ? value[name] : undefined;
}

function textOr(value) {
  return typeof value === 'string' ? value : '';
}
