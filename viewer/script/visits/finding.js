/* ---- the days at a spot ---- */

// Every stored day with a point within a radius of a spot, from the cells of spots around it
// (never from the days themselves): for each day its first and last point inside, the index of
// the first, and the time inside. A point is inside when its cell is: every cell whose nearest
// edge lies within the radius (and a metre, for measuring flat), so every point within the radius
// is inside, and none more than 33 m beyond it.
const visits = {
  spot: null,        // the spot asked about: { lat, lon, name } (name only for a named place)
  radius: 100,       // metres, as the chooser says
  answered: false,   // an answer (or its failure) is there to show
  days: [],          // the answer's days, newest first: { date, first, last, index, minutes }
  asking: 0,         // counter of answers: only the newest shows
  tiles: new Map(),  // tile -> its records, as last read; forgotten when the store changes
  hidden: null,      // the dates in the bin, read with them
  naming: null,      // what the naming dialog names: { spot, radius } (a new place) or { id } (a new name)
};

// The cells around a spot that count as inside: a window of rows and columns of the grid, with a
// mark for each cell inside it, and the tiles those cells lie in.
function coverOf({ lat, lon }, radius) {
  const perLat = EARTH_RADIUS * Math.PI / 180;
  const perLon = perLat * Math.max(Math.cos(lat * Math.PI / 180), 1e-3);
  const reach = radius + 1;
  const [south, north] = [cellRow(Math.max(-90, lat - reach / perLat)), cellRow(Math.min(90, lat + reach / perLat))];
  const [west, east] = [cellColumn(lon - reach / perLon), cellColumn(lon + reach / perLon)];
  const width = east - west + 1;
  const inside = new Uint8Array((north - south + 1) * width);
  const tiles = new Set();
  for (let row = south; row <= north; row++) {
    const dy = Math.max(0, row / SPOT_CELLS - 90 - lat, lat - (row + 1) / SPOT_CELLS + 90) * perLat;
    for (let column = west; column <= east; column++) {
      const dx = Math.max(0, column / SPOT_CELLS - 180 - lon, lon - (column + 1) / SPOT_CELLS + 180) * perLon;
      if (dx * dx + dy * dy > reach * reach) continue;
      inside[(row - south) * width + column - west] = 1;
      tiles.add(Math.floor(row / TILE_CELLS) * TILE_ROW + Math.floor(wrapped(column) / TILE_CELLS));
    }
  }
  return { south, north, west, east, width, inside, tiles: [...tiles] };
}

// A column of the grid as the cells are numbered: across the 180th meridian it starts again.
function wrapped(column) {
  const all = 360 * SPOT_CELLS;
  return ((column % all) + all) % all;
}

function insideCover(cover, row, column) {
  if (row < cover.south || row > cover.north) return false;
  const all = 360 * SPOT_CELLS;
  const k = column < cover.west ? column + all : column > cover.east ? column - all : column;
  return k >= cover.west && k <= cover.east && cover.inside[(row - cover.south) * cover.width + k - cover.west] === 1;
}

// Adds the sections of a tile's records to each date's sums ({ forward, out, first, last, index }
// by date): the forward time of its cells inside, less what went from them to cells outside.
function addTile(records, cover, sums) {
  if (!records.length) return;
  const tile = records[0].tile;
  const [row0, column0] = [Math.floor(tile / TILE_ROW) * TILE_CELLS, (tile % TILE_ROW) * TILE_CELLS];
  const places = new Uint8Array(TILE_CELLS * TILE_CELLS);
  let any = false;
  for (let place = 0; place < places.length; place++) {
    places[place] = insideCover(cover, row0 + (place >> 4), column0 + (place & 15)) ? 1 : 0;
    any ||= places[place] === 1;
  }
  if (!any) return;
  for (const { dates, ends, words } of records) {
    const signed = new Int32Array(words.buffer, words.byteOffset, words.length);
    for (let k = 0, from = 0; k < dates.length; from = ends[k++]) {
      addSection(words, signed, from, places, row0, column0, cover, dates[k], sums);
    }
  }
}

function addSection(words, signed, at, places, row0, column0, cover, date, sums) {
  const [n, m] = [words[at], words[at + 1]];
  const cells = at + 2;
  let exit = cells + 5 * n;
  let sum = null;
  for (let j = 0; j < n; j++) {
    const place = words[cells + j] & 255;
    const exits = words[cells + j] >>> 8;
    if (!places[place]) {
      exit += exits;
      continue;
    }
    sum ??= sums.get(date);
    if (!sum) sums.set(date, sum = { forward: 0, out: 0, first: Infinity, last: -Infinity, index: 0 });
    const [first, index] = [signed[cells + n + j], words[cells + 3 * n + j]];
    if (first < sum.first || (first === sum.first && index < sum.index)) [sum.first, sum.index] = [first, index];
    sum.last = Math.max(sum.last, signed[cells + 2 * n + j]);
    sum.forward += words[cells + 4 * n + j];
    for (const end = exit + exits; exit < end; exit++) {
      const to = words[exit];
      const outside = to === FAR
        || !insideCover(cover, row0 + (place >> 4) + (to >> 8) - 128, column0 + (place & 15) + (to & 255) - 128);
      if (outside) sum.out += words[exit + m];
    }
  }
}

// The days at a spot within a radius, newest first, with the minutes of each (whole minutes of
// its time inside); the bin's days left out. The tiles read for an earlier answer are read again
// only when the store has changed since.
async function findVisits(spot, radius) {
  const cover = coverOf(spot, radius);
  const sums = new Map();
  const missing = cover.tiles.filter((tile) => !visits.tiles.has(tile));
  for (const tile of cover.tiles) if (visits.tiles.has(tile)) addTile(visits.tiles.get(tile), cover, sums);
  if (missing.length || !visits.hidden) {
    visits.hidden = await readSpotTiles(missing, (records) => {
      if (records.length) visits.tiles.set(records[0].tile, records);
      addTile(records, cover, sums);
    });
    for (const tile of missing) if (!visits.tiles.has(tile)) visits.tiles.set(tile, []);
  }
  const days = [];
  for (const [date, sum] of sums) {
    if (visits.hidden.has(date)) continue;
    const midnight = seoulMidnight(date);
    days.push({ date, first: midnight + sum.first, last: midnight + sum.last, index: sum.index,
      minutes: Math.floor((sum.forward - sum.out) / 60000) });
  }
  return days.sort((a, b) => (a.date < b.date ? 1 : -1));
}

// What was read is out of date once the store changes.
function forgetVisitTiles() {
  visits.tiles.clear();
  visits.hidden = null;
}
