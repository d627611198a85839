/* -- places and times -- */

// A point goes to the sink; one without a place or a time the page can take is counted. Whether
// any point had a time is kept (r.timed): a file of none is not a record of moves.
function emitPoint(r, lat, lon, ms, place) {
  const timed = ms > -8.64e15 && ms < 8.64e15;
  if (timed) r.timed = true;
  if (timed && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) r.sink.point(ms, lat, lon, place);
  else r.sink.skip();
}

// A place written as text (read by `read` into scanning) at an instant.
function placePoint(r, read, text, ms) {
  if (read(text)) emitPoint(r, scanning.lat, scanning.lon, ms, null);
  else r.sink.skip();
}

function e7Point(r, lat, lon, ms, place) {
  emitPoint(r, numberOf(lat) / 1e7, numberOf(lon) / 1e7, ms, place);
}

// "37.5665°, 126.978°" into scanning; false when the text is not that.
function readDegrees(text) {
  if (typeof text !== 'string') return false;
  const lat = decimalAt(text, 0);
  let i = afterSpaces(text, scanning.end + (text.charCodeAt(scanning.end) === 176 ? 1 : 0));
  if (text.charCodeAt(i) !== 44) return false;
  const lon = decimalAt(text, afterSpaces(text, i + 1));
  i = scanning.end + (text.charCodeAt(scanning.end) === 176 ? 1 : 0);
  scanning.lat = lat;
  scanning.lon = lon;
  return afterSpaces(text, i) === text.length;
}

// "geo:37.5665,126.978" (and any altitude or parameters after) into scanning.
function readGeo(text) {
  if (typeof text !== 'string' || !text.startsWith('geo:')) return false;
  const lat = decimalAt(text, 4);
  if (text.charCodeAt(scanning.end) !== 44) return false;
  const lon = decimalAt(text, scanning.end + 1);
  const after = text.charCodeAt(scanning.end);
  scanning.lat = lat;
  scanning.lon = lon;
  return scanning.end === text.length || after === 44 || after === 59;
}

function afterSpaces(text, i) {
  while (text.charCodeAt(i) === 32) i++;
  return i;
}

// A number, or a number in text as the iPhone writes them; NaN for anything else.
function numberOf(value) {
  if (typeof value === 'number') return value;
  if (typeof value !== 'string') return NaN;
  const number = decimalAt(value, 0);
  return scanning.end === value.length ? number : NaN;
}

// The decimal number written at text[i] ("-37.5665"), NaN when there is none; scanning.end is
// where it ends. Up to 15 digits, the digits as a whole number over a power of ten give exactly
// the double Number() would (both are rounded once); longer ones are left to Number().
function decimalAt(text, i) {
  const sign = text.charCodeAt(i) === 45 ? -1 : 1;
  const first = sign < 0 || text.charCodeAt(i) === 43 ? i + 1 : i;
  let whole = 0;
  let scale = -1;
  let k = first;
  for (;; k++) {
    const d = text.charCodeAt(k) - 48;
    if (d >= 0 && d <= 9) {
      whole = whole * 10 + d;
      if (scale >= 0) scale++;
    } else if (d === -2 && scale < 0) {
      scale = 0;
    } else {
      break;
    }
  }
  scanning.end = k;
  const digits = k - first - (scale >= 0 ? 1 : 0);
  if (digits <= 0) return NaN;
  if ((text.charCodeAt(k) | 32) === 101 || digits > 15) return slowDecimal(text, i);
  return sign * (scale > 0 ? whole / POWERS_OF_TEN[scale] : whole);
}

function slowDecimal(text, i) {
  const match = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/.exec(text.slice(i));
  scanning.end = i + match[0].length;
  return Number(match[0]);
}

// Milliseconds since 1970 from ISO text ("2019-05-04T09:12:33.000+09:00", "...Z", no fraction),
// milliseconds in text, or a number; NaN when it is none of these. Date.parse is slow per point,
// so the usual forms are read here and only odd ones that still name their zone go to it.
function instantOf(value) {
  if (typeof value === 'number') return value;
  if (typeof value !== 'string') return NaN;
  const ms = isoInstant(value);
  if (ms === ms) return ms;
  if (/^\d{1,16}$/.test(value)) return Number(value);
  // An ISO date refused above is out of range (Date.parse would move 02-30 into March); a time
  // without a zone would be read in the computer's own.
  if (/^\d{4}-\d\d-\d\d/.test(value) || !/(?:[zZ]|[+-]\d\d:?\d\d|GMT|UTC)$/.test(value)) return NaN;
  return Date.parse(value);
}

function isoInstant(s) {
  const n = s.length;
  if (n < 16 || s.charCodeAt(4) !== 45 || s.charCodeAt(7) !== 45 || s.charCodeAt(13) !== 58) return NaN;
  const sep = s.charCodeAt(10);
  if (sep !== 84 && sep !== 116 && sep !== 32) return NaN;
  const year = twoDigits(s, 0) * 100 + twoDigits(s, 2);
  const month = twoDigits(s, 5);
  const day = twoDigits(s, 8);
  const hour = twoDigits(s, 11);
  const minute = twoDigits(s, 14);
  let i = 16;
  let second = 0;
  let ms = 0;
  if (s.charCodeAt(i) === 58) {
    second = twoDigits(s, i + 1);
    i += 3;
    if (s.charCodeAt(i) === 46 || s.charCodeAt(i) === 44) {
      let scale = 100;
      const first = ++i;
      for (let d = s.charCodeAt(i) - 48; d >= 0 && d <= 9; d = s.charCodeAt(++i) - 48) {
        ms += d * scale;
        scale /= 10;
      }
      if (i === first) return NaN;
      ms = Math.floor(ms);
    }
  }
  const offset = zoneMinutes(s, i);
  if (!(month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour <= 23 && minute <= 59
    && second <= 59)) return NaN;
  return (((civilDays(year, month, day) * 24 + hour) * 60 + minute - offset) * 60 + second) * 1000 + ms;
}

// Two ASCII digits at s[i] as a number; NaN when they are not.
function twoDigits(s, i) {
  const a = s.charCodeAt(i) - 48;
  const b = s.charCodeAt(i + 1) - 48;
  return a >= 0 && a <= 9 && b >= 0 && b <= 9 ? a * 10 + b : NaN;
}

// The zone at the end of an ISO time in minutes east of UTC; none at all is UTC, as GPX has it.
function zoneMinutes(s, i) {
  const n = s.length;
  if (i === n) return 0;
  const c = s.charCodeAt(i);
  if (c === 90 || c === 122) return i + 1 === n ? 0 : NaN;
  if (c !== 43 && c !== 45) return NaN;
  const hours = twoDigits(s, i + 1);
  const colon = s.charCodeAt(i + 3) === 58 ? 1 : 0;
  const minutes = i + 3 === n ? 0 : twoDigits(s, i + 3 + colon);
  if (i + 3 !== n && i + 5 + colon !== n) return NaN;
  return (c === 45 ? -1 : 1) * (hours * 60 + minutes);
}

function daysInMonth(year, month) {
  if (month !== 2) return 30 + ((month + (month >> 3)) & 1);
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
function civilDays(year, month, day) {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  return era * 146097 + yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear - 719468;
}
