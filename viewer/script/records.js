/* ---- records and the route check ---- */

const DAY_SECONDS = 86400;                  // the most points a day from elsewhere holds: one a second

function isNumberWithin(value, limit) {
  return typeof value === 'number' && Number.isFinite(value) && Math.abs(value) <= limit;
}

function isShortText(value) {
  return typeof value === 'string' && value.length <= 500;
}

// Formats many instants with one formatter, doing the formatter's work once per quarter hour:
// the zone never changed its offset twice in a quarter, so when both ends of a quarter agree,
// ofQuarter(start) holds for all of it, and inQuarter(that, ms - start) gives each instant's
// text. Where they do not agree, the formatter answers. It drops a fraction of a millisecond
// towards zero, which before 1970 is upwards, out of the quarter: those too go to it.
function quarterly(formatter, ofQuarter, inQuarter) {
  const quarters = new Map();
  return (ms) => {
    if (ms < 0 && !Number.isInteger(ms)) return formatter.format(ms);
    const from = Math.floor(ms / 900000) * 900000;
    let known = quarters.get(from);
    if (known === undefined) {
      known = from + 899999 <= 8.64e15 ? ofQuarter(from, from + 899999) : null;
      quarters.set(from, known);
    }
    return known === null ? formatter.format(ms) : inQuarter(known, ms - from);
  };
}

// Seoul dates (kst) of many instants, a day at a time: the day that UTC+9 gives an instant is its
// Seoul date wherever the clock reads 00:00:00 and 23:59:59 at that day's ends with one date (the
// zone has never changed its offset and back within a day), found once per day; elsewhere a
// quarter hour at a time.
function seoulDates() {
  const byQuarter = quarterly(kst, (from, to) => {
    const date = kst.format(from);
    return date === kst.format(to) ? date : null;
  }, (date) => date);
  const days = new Map();
  let [from, to, date] = [0, -1, null];
  return (ms) => {
    if (ms < 0 && !Number.isInteger(ms)) return kst.format(ms);
    if (ms < from || ms > to) {
      from = Math.floor((ms + 32400000) / 86400000) * 86400000 - 32400000;
      to = from + 86399999;
      if (!days.has(from)) days.set(from, wholeSeoulDay(from, to));
      date = days.get(from);
    }
    return date ?? byQuarter(ms);
  };
}

function wholeSeoulDay(from, to) {
  if (from < -8.64e15 || to > 8.64e15) return null;
  const date = kst.format(from);
  return date === kst.format(to) && clock.format(from) === '00:00:00' && clock.format(to) === '23:59:59' ? date : null;
}

// Seoul clock times (clock) of many instants, counted on from the quarter's first second.
function seoulClocks() {
  const seconds = (text) => Number(text.slice(0, 2)) * 3600 + Number(text.slice(3, 5)) * 60 + Number(text.slice(6, 8));
  const two = (n) => (n < 10 ? '0' : '') + n;
  return quarterly(clock, (from, to) => {
    const first = seconds(clock.format(from));
    return seconds(clock.format(to)) === first + 899 ? first : null;
  }, (first, into) => {
    const s = first + Math.floor(into / 1000);
    return two(Math.floor(s / 3600)) + ':' + two(Math.floor(s / 60) % 60) + ':' + two(s % 60);
  });
}

// Seoul hours and minutes (HH:MM) of instants scattered over many days: counted on from the start
// of their month where its first and last instants read 00:00:00 and 23:59:59 (the zone has kept
// one offset through every month since 1988, and never changed it and back within one), found once
// a month; elsewhere the formatter answers.
function seoulHourMinutes() {
  const months = new Map();
  const two = (n) => (n < 10 ? '0' : '') + n;
  return (ms) => {
    const shifted = new Date(ms + 32400000);
    const [year, month] = [shifted.getUTCFullYear(), shifted.getUTCMonth()];
    const key = year * 12 + month;
    if (!months.has(key)) {
      const [start, end] = [Date.UTC(year, month, 1) - 32400000, Date.UTC(year, month + 1, 1) - 32400001];
      months.set(key, Number.isFinite(start) && clock.format(start) === '00:00:00' && clock.format(end) === '23:59:59');
    }
    if (!months.get(key)) return clock.format(ms).slice(0, 5);
    const minutes = Math.floor((ms + 32400000) / 60000) - Math.floor((Date.UTC(year, month, 1)) / 60000);
    return two(Math.floor(minutes / 60) % 24) + ':' + two(minutes % 60);
  };
}

// The range test on ms comes before its Seoul date, so kst never sees an instant it cannot show.
function checkRoute(file, name, folder = 'routes/', most = 10000) {
  if (file.version !== 1) return false;
  if (name !== folder + file.date + '.json') return false;
  const list = file.points;
  if (!Array.isArray(list) || list.length < 1 || list.length > most) return false;
  const seoulDate = seoulDates();
  let previous = -Infinity;
  for (const point of list) {
    if (!point) return false;
    if (!isNumberWithin(point.ms, 8.64e15) || seoulDate(point.ms) !== file.date) return false;
    if (point.ms < previous) return false;
    previous = point.ms;
    if (!hasPlace(point)) return false;
  }
  return true;
}

// A backup's day from elsewhere: a route file's checks under its own folder, as many points as a
// day has seconds, sources the page knows, and each borrowed address's distance.
function checkImported(file, name) {
  return checkRoute(file, name, 'imported/', DAY_SECONDS) && isImported({ sources: file.sources })
    && file.points.every(({ near }) => near === undefined || (Number.isInteger(near) && near >= 0 && near <= BORROW_METRES));
}

function hasPlace(point) {
  return isNumberWithin(point.lat, 90) && isNumberWithin(point.lon, 180)
    && isShortText(point.region) && isShortText(point.road) && isShortText(point.lot);
}

// Whether a stored record is a day the page can show: points of the route file's shape (their
// dates and order were checked when it was saved) and a workbook, or, for a day brought from
// elsewhere (a Google Timeline export, a GPX file), its sources instead. A store can be damaged,
// or written by something else, so what it gives back is checked before it is used.
function isDayRecord(record) {
  return Boolean(record) && typeof record.date === 'string' && Array.isArray(record.points)
    && record.points.length > 0 && record.points.every((p) => p && isNumberWithin(p.ms, 8.64e15) && hasPlace(p))
    && (record.workbook instanceof Blob || isImported(record));
}

// A named place as the store and a backup keep it ({ name, lat, lon, radius }): a name of 1 to
// NAME_LONGEST characters with no blank around it, a spot, and one of the radii the days at a
// spot are asked with.
const SPOT_RADII = [50, 100, 250, 500];
const NAME_LONGEST = 30;

function isNamedPlace(place) {
  const { name, lat, lon, radius } = place ?? {};
  return typeof name === 'string' && name === name.trim() && name.length > 0 && [...name].length <= NAME_LONGEST
    && isNumberWithin(lat, 90) && isNumberWithin(lon, 180) && SPOT_RADII.includes(radius);
}

// The sources a day brought from elsewhere names, and how the page names them.
const SOURCE_NAMES = { google: 'Google 타임라인', gpx: 'GPX', kml: 'KML', geojson: 'GeoJSON' };

// A hash of the seconds that instants fall in, in their order (a day from elsewhere holds one point
// a second): two days from elsewhere with the same one hold points of the same seconds. The
// instants come as lists (arrays or typed arrays) one after another.
function secondsPrint(lists) {
  let [h1, h2] = [0xdeadbeef, 0x41c6ce57];
  for (const times of lists) {
    for (let i = 0; i < times.length; i++) {
      const second = Math.floor(times[i] / 1000);
      const [low, high] = [second % 4294967296, Math.floor(second / 4294967296)];
      h1 = Math.imul(Math.imul(h1 ^ low, 2654435761) ^ high, 2654435761);
      h2 = Math.imul(Math.imul(h2 ^ low, 1597334677) ^ high, 1597334677);
    }
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return 's' + (h2 >>> 0).toString(16).padStart(8, '0') + (h1 >>> 0).toString(16).padStart(8, '0');
}

// Whether a day came from elsewhere, not from the phone app: it names its sources and has no workbook.
function isImported(record) {
  return Array.isArray(record.sources) && record.sources.length > 0
    && record.sources.every((source) => Object.hasOwn(SOURCE_NAMES, source)) && !record.workbook;
}

// Whether point i begins a run: the first point, and every point after a pause longer than GAP_MS.
function opensSegment(points, i) {
  return i === 0 || points[i].ms - points[i - 1].ms > GAP_MS;
}

// Runs of points without a pause longer than GAP_MS between neighbours.
function segments(points) {
  const runs = [];
  points.forEach((point, i) => {
    if (opensSegment(points, i)) runs.push([]);
    runs[runs.length - 1].push(point);
  });
  return runs;
}

// A story of no points yet.
function untold() {
  return { count: 0, metres: 0, pauses: 0, stays: [], resume: 0 };
}

// Distance within runs (a pause adds none, in the order of the points, so going on gives the
// very sum of going through) and pauses, from the point after `from` counted; then the stays.
function extendStory(points, from) {
  let { metres, pauses } = from;
  for (let i = Math.max(from.count, 1); i < points.length; i++) {
    if (opensSegment(points, i)) pauses += 1;
    else metres += metresApart(points[i - 1], points[i]);
  }
  return { count: points.length, metres, pauses, ...findStays(points, from.stays, from.resume) };
}

// Great-circle distance (haversine).
function metresApart(a, b) {
  return 2 * EARTH_RADIUS * Math.asin(Math.sqrt(Math.min(1, haversine(a, b))));
}

function haversine(a, b) {
  const rad = Math.PI / 180;
  return Math.sin((b.lat - a.lat) * rad / 2) ** 2
    + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin((b.lon - a.lon) * rad / 2) ** 2;
}

// Stays, greedily from the first point: from point i the run goes on while each next point is
// within STAY_RADIUS of point i; a run lasting STAY_MS or more is a stay and the search goes on
// after it, any other goes on from i + 1. Pairs of first and last index. Distances are compared
// as haversine terms, which grow with the distance, so no root or arc sine is taken per pair.
// A run that reaches the last point may end otherwise once points are added: the search can
// go on (`resume`) from the first such run, keeping the stays found before it (`before`).
function findStays(points, before, start) {
  const within = Math.sin(STAY_RADIUS / EARTH_RADIUS / 2) ** 2;
  const stays = before.filter(([first]) => first < start);
  let resume = points.length;
  // Sines and cosines of each point's half latitude and half longitude, and the cosine of its
  // latitude, once: the sine of half a pair's difference is then sin(b)cos(a) - cos(b)sin(a),
  // and the haversine term of a pair takes no sine of its own (each point is paired with a dozen
  // or more). A half angle lies within ±90°, where its cosine is the root of 1 - sine², and
  // cos(lat) = cos²(lat/2) - sin²(lat/2): two sines a point.
  const rad = Math.PI / 180;
  const n = points.length;
  const buffer = new ArrayBuffer(40 * n);
  const [latSin, latCos, lonSin, lonCos, cos] = Array.from({ length: 5 }, (_, k) => new Float64Array(buffer, 8 * k * n, n));
  for (let i = start; i < n; i++) {
    const [latHalf, lonHalf] = [Math.sin(points[i].lat * rad / 2), Math.sin(points[i].lon * rad / 2)];
    const latHalfCos = Math.sqrt(1 - latHalf * latHalf);
    [latSin[i], latCos[i], lonSin[i], lonCos[i]] = [latHalf, latHalfCos, lonHalf, Math.sqrt(1 - lonHalf * lonHalf)];
    cos[i] = latHalfCos * latHalfCos - latHalf * latHalf;
  }
  const term = (a, b) => (latSin[b] * latCos[a] - latCos[b] * latSin[a]) ** 2
    + cos[a] * cos[b] * (lonSin[b] * lonCos[a] - lonCos[b] * lonSin[a]) ** 2;
  for (let i = start; i < points.length;) {
    let last = i;
    while (last + 1 < points.length && term(i, last + 1) <= within) last += 1;
    if (last === points.length - 1) resume = Math.min(resume, i);
    if (points[last].ms - points[i].ms >= STAY_MS) {
      stays.push([i, last]);
      i = last + 1;
    } else {
      i += 1;
    }
  }
  return { stays, resume };
}

function lastMs(day) {
  return day.points[day.points.length - 1].ms;
}
