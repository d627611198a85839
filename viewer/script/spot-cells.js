/* ---- the cells of spots ---- */

// Where a day was, cell by cell, so that the days at a spot are found without reading a day. The
// cells are a grid of 1/SPOT_CELLS degree by as much of longitude (22 m by 18 m in Seoul, never
// more than 32 m across anywhere), in tiles of TILE_CELLS by TILE_CELLS cells, and blocks of
// BLOCK_TILES by BLOCK_TILES tiles. A day's section in a tile is its trace there, in bytes: each
// run of its points in the tile, in order, as stretches of points in one cell, with the instants
// kept to the second (SPOT_UNIT; the time from point to point then adds up exactly along the
// points inside), and for the run's first point the cell and time of the point before it,
// wherever it is.
// Where a day has few points in a block (BLOCK_POINTS: a way through it), its section is the
// block's, whose runs cross its tiles (fewer runs to tell). Which points of a day lie inside any
// set of cells, and the time between consecutive points inside, then come from the sections
// around it, read again point by point. An interval longer than SPOT_GAP is no time spent there.
const SPOT_CELLS = 5000;      // cells per degree
const TILE_CELLS = 16;
const TILE_ROW = 131072;      // a tile's number: its row times TILE_ROW, plus its column (fewer than 2^17)
const SPOT_GAP = 1800000;     // 30 minutes
const SPOT_UNIT = 1000;       // ms
const BLOCK_TILES = 4;
const BLOCK_POINTS = 48;

function cellRow(lat) {
  return Math.floor((lat + 90) * SPOT_CELLS);
}

function cellColumn(lon) {
  return Math.floor((lon + 180) * SPOT_CELLS);
}

function tileOf(row, column) {
  return Math.floor(row / TILE_CELLS) * TILE_ROW + Math.floor(column / TILE_CELLS);
}

// A block's key: below zero, so that it is told from a tile's number.
function blockOf(tile) {
  return -1 - (Math.floor(Math.floor(tile / TILE_ROW) / BLOCK_TILES) * TILE_ROW + Math.floor((tile % TILE_ROW) / BLOCK_TILES));
}

// The square of cells a section's key (a tile's number or a block's key) stands for: its first
// row and column and its side.
function spanOf(key) {
  const [number, side] = key >= 0 ? [key, TILE_CELLS] : [-1 - key, TILE_CELLS * BLOCK_TILES];
  return { row: Math.floor(number / TILE_ROW) * side, column: (number % TILE_ROW) * side, side };
}

// Days since 1970-01-01 of a YYYY-MM-DD date.
function dayNumber(date) {
  return Date.parse(date + 'T00:00:00Z') / 86400000;
}

// The YYYY-MM-DD date of a day's number, counted in whole numbers (the proleptic Gregorian
// calendar, as Date has it) rather than through a Date: the days at a spot name thousands at once.
function dateOf(day) {
  const z = day + 719468;                       // days since 0000-03-01
  const era = Math.floor(z / 146097);           // 400-year eras
  const inEra = z - era * 146097;
  const year = Math.floor((inEra - Math.floor(inEra / 1460) + Math.floor(inEra / 36524) - Math.floor(inEra / 146096)) / 365);
  const inYear = inEra - (365 * year + Math.floor(year / 4) - Math.floor(year / 100));
  const fromMarch = Math.floor((5 * inYear + 2) / 153);
  const date = inYear - Math.floor((153 * fromMarch + 2) / 5) + 1;
  const month = fromMarch < 10 ? fromMarch + 3 : fromMarch - 9;
  const full = year + era * 400 + (month <= 2 ? 1 : 0);
  return String(full).padStart(4, '0') + (month < 10 ? '-0' : '-') + month + (date < 10 ? '-0' : '-') + date;
}

// The instants of a date's sections count seconds from an hour before its Seoul midnight (so that
// none is below it, even on a day of summer time); by the date's day number, Seoul's midnight is
// nine hours before that day's in UTC.
function sectionBase(date) {
  return sectionBaseOfDay(dayNumber(date));
}

function sectionBaseOfDay(day) {
  return day * 86400000 - 32400000 - 3600000;
}

// A day's cells: its sections in the order of their keys, in three arrays (which cross from the
// drafting worker at little cost): the keys (a tile's number, or a block's key), where each
// section ends in the bytes, and the bytes of their runs (spotRun). The points come in time order.
function spotsOf(date, points) {
  const base = sectionBase(date);
  const n = points.length;
  // The points' cells, instants and keys in one buffer: one allocation instead of six.
  const buffer = new ArrayBuffer(33 * n);
  const [times, keys, blocks] = [new Float64Array(buffer, 0, n), new Float64Array(buffer, 8 * n, n), new Float64Array(buffer, 16 * n, n)];
  const [rows, columns, gaps] = [new Int32Array(buffer, 24 * n, n), new Int32Array(buffer, 28 * n, n), new Uint8Array(buffer, 32 * n, n)];
  for (let i = 0; i < n; i++) {
    const { lat, lon, ms } = points[i];
    const [row, column] = [cellRow(lat), cellColumn(lon)];
    rows[i] = row;
    columns[i] = column;
    times[i] = Math.floor((ms - base) / SPOT_UNIT);
    gaps[i] = i > 0 && ms - points[i - 1].ms > SPOT_GAP ? 1 : 0;  // 1 where the interval from the point before is long
    // tileOf and blockOf, counted in whole numbers (rows and columns are never below zero, nor a
    // tile's column as many as TILE_ROW).
    keys[i] = (row >> 4) * TILE_ROW + (column >> 4);
    blocks[i] = -1 - ((row >> 6) * TILE_ROW + (column >> 6));
  }
  keyByBlock(keys, blocks, n);
  const runs = new Map();  // key -> its runs' first and last points, one pair after another
  for (let i = 0; i < n;) {
    const key = keys[i];
    let j = i + 1;
    while (j < n && keys[j] === key) j++;
    const found = runs.get(key);
    if (found) found.push(i, j - 1);
    else runs.set(key, [i, j - 1]);
    i = j;
  }
  const tiles = new Float64Array(runs.size);
  let k = 0;
  for (const key of runs.keys()) tiles[k++] = key;
  tiles.sort();
  // Each section's runs one after another, written where the one before ends.
  const ends = new Uint32Array(tiles.length);
  const out = byteWriter(4 * n + 64);
  tiles.forEach((key, t) => {
    const span = spanOf(key);
    let [next, time] = [0, 0];
    const found = runs.get(key);
    for (let r = 0; r < found.length; r += 2) {
      const [i, j] = [found[r], found[r + 1]];
      spotRun(out, span, i, j, next, time, rows, columns, times, gaps);
      [next, time] = [j + 1, times[j]];
    }
    ends[t] = out.at;
  });
  return { tiles, ends, bytes: out.bytes.slice(0, out.at) };
}

// Where a day has fewer than BLOCK_POINTS points in a block over all its runs there, their key
// is the block's.
function keyByBlock(keys, blocks, n) {
  const inBlock = new Map();
  let runFrom = 0;
  for (let i = 1; i <= n; i++) {
    if (i < n && blocks[i] === blocks[i - 1]) continue;
    inBlock.set(blocks[i - 1], (inBlock.get(blocks[i - 1]) ?? 0) + i - runFrom);
    runFrom = i;
  }
  for (let i = 0; i < n;) {
    const block = blocks[i];
    let j = i + 1;
    while (j < n && blocks[j] === block) j++;
    if (inBlock.get(block) < BLOCK_POINTS) keys.fill(block, i, j);
    i = j;
  }
}

// Bytes written one after another into a buffer that grows as they come.
function byteWriter(size) {
  return { bytes: new Uint8Array(size), at: 0 };
}

// Room for `count` more bytes.
function room(w, count) {
  if (w.at + count <= w.bytes.length) return;
  const bytes = new Uint8Array(Math.max(2 * w.bytes.length, w.at + count));
  bytes.set(w.bytes.subarray(0, w.at));
  w.bytes = bytes;
}

// A number (below 2^53, never below zero) written in sevens of bits, lowest first, the eighth bit
// saying more follow; at most eight bytes, for which the writer has room.
function putNumber(w, value) {
  const { bytes } = w;
  let { at } = w;
  while (value >= 128) {
    bytes[at++] = (value & 127) | 128;
    value = value < 4294967296 ? value >>> 7 : Math.floor(value / 128);
  }
  bytes[at++] = value;
  w.at = at;
}

// Such a number read from r.bytes at r.at, which moves past it.
function readNumber(r) {
  let [value, scale] = [0, 1];
  for (;;) {
    const byte = r.bytes[r.at++];
    value += (byte & 127) * scale;
    if (byte < 128) return value;
    scale *= 128;
  }
}

// One run, points i..j of a tile or block whose square is `span`, written as:
//   the index of its first point (after `next`, where the section's last run ended), the place of
//   its first cell in its square (placeBytes), the point before it (cellStepCode from the first
//   cell: 0 where there is none, or it lies more than 127 cells away, or the interval is long) and
//   then the interval, the first instant (after `time`, the section's last), and its stretches: for
//   the first, 1 where it holds more points than one, else 0; for each other, the step to its cell
//   from the cell before (cellStepCode: 0, then its place, where it is no near one), then 1 + the
//   interval from the point before (0, then the interval, where it is long), doubled and added 1
//   where the stretch holds more points; then for those their count less one and the time from the
//   first to the last (no interval within a stretch is long).
// Numbers are written in sevens of bits (putNumber).
function spotRun(w, span, i, j, next, time, rows, columns, times, gaps) {
  room(w, 48);
  putNumber(w, i - next);
  placeBytes(w, span, rows[i], columns[i]);
  const before = i > 0 && !gaps[i] ? cellStepCode(rows[i - 1] - rows[i], columns[i - 1] - columns[i]) : 0;
  putNumber(w, before);
  if (before) putNumber(w, times[i] - times[i - 1]);
  putNumber(w, times[i] - time);
  // A stretch ends where the next point is in another cell or comes after a long interval.
  const ends = (k) => k === j || rows[k + 1] !== rows[k] || columns[k + 1] !== columns[k] || gaps[k + 1] === 1;
  let stretches = 0;
  for (let k = i; k <= j; k++) if (ends(k)) stretches++;
  putNumber(w, stretches);
  for (let first = i; first <= j;) {
    let last = first;
    while (!ends(last)) last++;
    const more = last > first ? 1 : 0;
    room(w, 40);
    if (first === i) {
      putNumber(w, more);
    } else {
      const step = cellStepCode(rows[first] - rows[first - 1], columns[first] - columns[first - 1]);
      if (step > 0 && step <= NEAR_STEPS) w.bytes[w.at++] = step;
      else w.bytes[w.at++] = 0, placeBytes(w, span, rows[first], columns[first]);
      const interval = times[first] - times[first - 1];
      if (gaps[first] === 1) putNumber(w, more), putNumber(w, interval);
      else putNumber(w, 2 * (1 + interval) + more);
    }
    if (more) {
      putNumber(w, last - first);
      putNumber(w, times[last] - times[first]);
    }
    first = last + 1;
  }
}

// The place of a cell (its row and column) in its square (one byte, or two, low first, in a block).
function placeBytes(w, { row: top, column: left, side }, row, column) {
  const place = (row - top) * side + column - left;
  if (side > 16) w.bytes[w.at++] = place & 255, w.bytes[w.at++] = place >> 8;
  else w.bytes[w.at++] = place;
}

// A step of dy rows and dx columns: 1 + (dy + 7) * 15 + dx + 7 when neither is more than 7 (one
// byte: NEAR_STEPS of them), NEAR_STEPS + 1 + (dy + 127) * 255 + dx + 127 when neither is more
// than 127, else 0.
const NEAR_STEPS = 225;

function cellStepCode(dy, dx) {
  if (Math.abs(dy) <= 7 && Math.abs(dx) <= 7) return 1 + (dy + 7) * 15 + dx + 7;
  if (Math.abs(dy) <= 127 && Math.abs(dx) <= 127) return NEAR_STEPS + 1 + (dy + 127) * 255 + dx + 127;
  return 0;
}

// The [dy, dx] of a step's code (not 0).
function cellStepOf(code) {
  return code <= NEAR_STEPS ? [Math.floor((code - 1) / 15) - 7, (code - 1) % 15 - 7]
    : [Math.floor((code - NEAR_STEPS - 1) / 255) - 127, (code - NEAR_STEPS - 1) % 255 - 127];
}

// Where each stay was: the mean of its points' latitudes and longitudes, [lat, lon, lat, lon, …].
function stayCentres(points, stays) {
  const centres = new Float64Array(2 * stays.length);
  stays.forEach(([first, last], k) => {
    let [lat, lon] = [0, 0];
    for (let i = first; i <= last; i++) {
      lat += points[i].lat;
      lon += points[i].lon;
    }
    centres[2 * k] = lat / (last - first + 1);
    centres[2 * k + 1] = lon / (last - first + 1);
  });
  return centres;
}

// What a stored day gives the cells of spots alone, for a day whose digest was made before they
// were kept: its cells, and where its stays were, which that digest does not know.
function draftCells({ date, points }) {
  return { date, spots: spotsOf(date, points), centres: stayCentres(points, findStays(points, [], 0).stays) };
}
