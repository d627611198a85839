/* ---- the cells of spots ---- */

// Where a day was, cell by cell, so that the days at a spot are found without reading a day. The
// cells are a grid of 1/SPOT_CELLS degree by as much of longitude (22 m by 18 m in Seoul, never
// more than 32 m across anywhere), in tiles of TILE_CELLS by TILE_CELLS cells. A day's section in
// a tile is its trace there, in bytes: each run of its points in the tile, in order, as stretches
// of points in one cell, with the instants kept to a tenth of a second (SPOT_UNIT; the time from
// point to point then adds up exactly along a run), and for the run's first point the cell and
// time of the point before it, in whatever tile. Which points of a day lie inside any set of cells,
// and the time between consecutive points inside, then come from the sections of the tiles
// around it, read again point by point. An interval longer than SPOT_GAP is no time spent there.
const SPOT_CELLS = 5000;      // cells per degree
const TILE_CELLS = 16;
const TILE_ROW = 131072;      // a tile's number: its row times TILE_ROW, plus its column (fewer than 2^17)
const SPOT_GAP = 1800000;     // 30 minutes
const SPOT_UNIT = 100;        // ms

function cellRow(lat) {
  return Math.floor((lat + 90) * SPOT_CELLS);
}

function cellColumn(lon) {
  return Math.floor((lon + 180) * SPOT_CELLS);
}

function tileOf(row, column) {
  return Math.floor(row / TILE_CELLS) * TILE_ROW + Math.floor(column / TILE_CELLS);
}

function seoulMidnight(date) {
  return Date.parse(date + 'T00:00:00+09:00');
}

// The instants of a date's sections count tenths of a second from an hour before its Seoul
// midnight (so that none is below it, even on a day of summer time).
function sectionBase(date) {
  return seoulMidnight(date) - 3600000;
}

// A day's cells: its sections in the order of their tiles' numbers, in three arrays (which cross
// from the drafting worker at little cost): the tiles, where each section ends in the bytes, and
// the bytes of their runs (spotRun). The points come in time order.
function spotsOf(date, points) {
  const base = sectionBase(date);
  const n = points.length;
  const rows = new Int32Array(n);
  const columns = new Int32Array(n);
  const times = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    rows[i] = cellRow(points[i].lat);
    columns[i] = cellColumn(points[i].lon);
    times[i] = Math.floor((points[i].ms - base) / SPOT_UNIT);
  }
  const gap = (i) => points[i].ms - points[i - 1].ms > SPOT_GAP;
  const sections = new Map();  // tile -> { bytes, next, time }
  for (let i = 0; i < n;) {
    const tile = tileOf(rows[i], columns[i]);
    let j = i;
    while (j + 1 < n && tileOf(rows[j + 1], columns[j + 1]) === tile) j++;
    if (!sections.has(tile)) sections.set(tile, { bytes: [], next: 0, time: 0 });
    spotRun(sections.get(tile), i, j, rows, columns, times, gap);
    i = j + 1;
  }
  const tiles = Float64Array.from(sections.keys()).sort();
  const ends = new Uint32Array(tiles.length);
  let length = 0;
  tiles.forEach((tile, k) => { ends[k] = length += sections.get(tile).bytes.length; });
  const bytes = new Uint8Array(length);
  tiles.forEach((tile, k) => bytes.set(sections.get(tile).bytes, k ? ends[k - 1] : 0));
  return { tiles, ends, bytes };
}

// One run, points i..j of a tile, written into its section as:
//   the index of its first point (after the section's last run), the place of its first cell in
//   the tile (row * TILE_CELLS + column), the cell of the point before it (0 where there is none,
//   it lies more than 127 cells away or the interval is long; else 1 + (dy + 128) * 256 + dx + 128
//   from the first cell) and then the interval, the first instant (after the section's last), and
//   its stretches: for the first, 1 where it holds more points than one, else 0; for each other,
//   its place and the interval from the point before, times four, plus 2 where that interval is
//   long and 1 where the stretch holds more points; then for those their count less one and the
//   time from the first to the last (no interval within a stretch is long).
// Numbers are written in sevens of bits, lowest first, the eighth bit saying more follow.
function spotRun(section, i, j, rows, columns, times, gap) {
  const { bytes } = section;
  const put = (value) => {
    while (value >= 128) {
      bytes.push((value % 128) + 128);
      value = Math.floor(value / 128);
    }
    bytes.push(value);
  };
  const place = (k) => (rows[k] % TILE_CELLS) * TILE_CELLS + (columns[k] % TILE_CELLS);
  put(i - section.next);
  bytes.push(place(i));
  const [dy, dx] = i > 0 ? [rows[i - 1] - rows[i], columns[i - 1] - columns[i]] : [0, 0];
  if (i > 0 && !gap(i) && Math.abs(dy) <= 127 && Math.abs(dx) <= 127) {
    put(1 + (dy + 128) * 256 + dx + 128);
    put(times[i] - times[i - 1]);
  } else {
    put(0);
  }
  put(times[i] - section.time);
  const stretches = [];
  for (let k = i; k <= j;) {
    let last = k;
    while (last < j && place(last + 1) === place(k) && !gap(last + 1)) last++;
    stretches.push([k, last]);
    k = last + 1;
  }
  put(stretches.length);
  stretches.forEach(([first, last], s) => {
    const more = last > first ? 1 : 0;
    if (s === 0) {
      put(more);
    } else {
      bytes.push(place(first));
      put(4 * (times[first] - times[first - 1]) + (gap(first) ? 2 : 0) + more);
    }
    if (more) {
      put(last - first);
      put(times[last] - times[first]);
    }
  });
  section.next = j + 1;
  section.time = times[j];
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
