/* ---- the cells of spots ---- */

// Where a day was, by cell, so that the days at a spot are found without reading a day. The cells
// are a grid of 1/SPOT_CELLS degree by as much of longitude (22 m by 18 m in Seoul, never more
// than 32 m across anywhere), kept in tiles of TILE_CELLS by TILE_CELLS cells. For each cell a
// day's points fell in, its section holds: the first and last instant there (milliseconds after
// the Seoul midnight that begins the date), the index of its first point, the time from each of
// its points to the next (`forward`: intervals longer than SPOT_GAP are no time spent), and where
// that time went when the next point lay in another cell (its exits, summed by that cell). The
// time a day spent inside any set of cells is then its cells' forward time less what went out of
// the set.
const SPOT_CELLS = 5000;      // cells per degree
const TILE_CELLS = 16;
const TILE_ROW = 131072;      // a tile's number: its row times TILE_ROW, plus its column (fewer than 2^17)
const CELL_ROW = 2097152;     // a cell's number within a day: its row times CELL_ROW, plus its column
const SPOT_GAP = 1800000;     // 30 minutes
const FAR = 0;                // an exit more than 127 cells away either way

function cellRow(lat) {
  return Math.floor((lat + 90) * SPOT_CELLS);
}

function cellColumn(lon) {
  return Math.floor((lon + 180) * SPOT_CELLS);
}

function seoulMidnight(date) {
  return Date.parse(date + 'T00:00:00+09:00');
}

// A day's cells, tile by tile in the order of their numbers: [{ tile, section }]. A section is
// one Uint32Array: the count of cells n and of exits m, then for each cell (in the order of its
// place in the tile) its place (row * TILE_CELLS + column) with its count of exits above the low
// 8 bits, then n first instants, n last instants (both as Int32), n first indices, n forward
// times, then m exits' cells (FAR, or (dy + 128) << 8 | (dx + 128) from the cell they left) and m
// times. The points come in time order.
function spotsOf(date, points) {
  const midnight = seoulMidnight(date);
  const cells = new Map();
  let cell = null;
  let number = -1;
  for (let i = 0; i < points.length; i++) {
    const point = points[i];
    const [row, column] = [cellRow(point.lat), cellColumn(point.lon)];
    if (row * CELL_ROW + column !== number) {
      number = row * CELL_ROW + column;
      cell = cells.get(number);
      if (!cell) {
        cell = { row, column, first: point.ms - midnight, last: 0, index: i, forward: 0, exits: new Map() };
        cells.set(number, cell);
      }
    }
    cell.last = point.ms - midnight;
    const next = points[i + 1];
    if (!next || next.ms - point.ms > SPOT_GAP) continue;
    const interval = next.ms - point.ms;
    cell.forward += interval;
    const [dy, dx] = [cellRow(next.lat) - row, cellColumn(next.lon) - column];
    if (dy === 0 && dx === 0) continue;
    const to = Math.abs(dy) > 127 || Math.abs(dx) > 127 ? FAR : ((dy + 128) << 8) | (dx + 128);
    cell.exits.set(to, (cell.exits.get(to) ?? 0) + interval);
  }
  const tiles = Map.groupBy(cells.values(), (c) => Math.floor(c.row / TILE_CELLS) * TILE_ROW + Math.floor(c.column / TILE_CELLS));
  return [...tiles].sort((a, b) => a[0] - b[0]).map(([tile, list]) => ({ tile, section: sectionOf(list) }));
}

function sectionOf(list) {
  const placeOf = (c) => (c.row % TILE_CELLS) * TILE_CELLS + (c.column % TILE_CELLS);
  list.sort((a, b) => placeOf(a) - placeOf(b));
  const n = list.length;
  const m = list.reduce((sum, c) => sum + c.exits.size, 0);
  const words = new Uint32Array(2 + 5 * n + 2 * m);
  const signed = new Int32Array(words.buffer);
  words[0] = n;
  words[1] = m;
  let exit = 2 + 5 * n;
  list.forEach((c, k) => {
    words[2 + k] = placeOf(c) | (c.exits.size << 8);
    signed[2 + n + k] = c.first;
    signed[2 + 2 * n + k] = c.last;
    words[2 + 3 * n + k] = c.index;
    words[2 + 4 * n + k] = c.forward;
    for (const [to, ms] of c.exits) {
      words[exit] = to;
      words[exit + m] = ms;
      exit++;
    }
  });
  return words;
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

// What a stored day gives the spots' cells alone, for a day whose digest was made before they
// were kept: its cells, and where its stays were.
function draftCells({ date, points }) {
  return { date, spots: spotsOf(date, points), centres: stayCentres(points, findStays(points, [], 0).stays) };
}
