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
  records: new Map(), // the records of a tile or a block by its key, as last read; forgotten when the store changes
  read: null,        // read with them: { hidden (the dates in the bin), fact (the part of each date's cells) }
  naming: null,      // what the naming dialog names: { spot, radius } (a new place) or { id } (a new name)
};

// The cells around a spot that count as inside: a window of rows and columns of the grid, with a
// mark for each cell inside it, and for each tile and block with a cell inside, its cells' marks by
// place (as a section's runs name them).
function coverOf({ lat, lon }, radius) {
  const perLat = EARTH_RADIUS * Math.PI / 180;
  const perLon = perLat * Math.max(Math.cos(lat * Math.PI / 180), 1e-3);
  const reach = radius + 1;
  const [south, north] = [cellRow(Math.max(-90, lat - reach / perLat)), cellRow(Math.min(90, lat + reach / perLat))];
  const [west, east] = [cellColumn(lon - reach / perLon), cellColumn(lon + reach / perLon)];
  const width = east - west + 1;
  const inside = new Uint8Array((north - south + 1) * width);
  const tiles = new Map();
  const blocks = new Map();
  const mark = (squares, key, row, column) => {
    const { row: row0, column: column0, side } = spanOf(key);
    if (!squares.has(key)) squares.set(key, new Uint8Array(side * side));
    squares.get(key)[(row - row0) * side + column - column0] = 1;
  };
  for (let row = south; row <= north; row++) {
    const dy = Math.max(0, row / SPOT_CELLS - 90 - lat, lat - (row + 1) / SPOT_CELLS + 90) * perLat;
    for (let column = west; column <= east; column++) {
      const dx = Math.max(0, column / SPOT_CELLS - 180 - lon, lon - (column + 1) / SPOT_CELLS + 180) * perLon;
      if (dx * dx + dy * dy > reach * reach) continue;
      inside[(row - south) * width + column - west] = 1;
      const tile = tileOf(row, wrapped(column));
      mark(tiles, tile, row, wrapped(column));
      mark(blocks, blockOf(tile), row, wrapped(column));
    }
  }
  return { south, north, west, east, width, inside, tiles, blocks };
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

// Adds the sections of records to each date's sums ({ units, first, last, index } by the day's
// number, in seconds after sectionBase): those of squares with a cell inside, and of the part that
// holds their date's cells.
function addRecords(records, cover, fact, sums) {
  for (const { tile, part, first, bytes } of records) {
    const r = { bytes, at: 0 };
    let day = first;
    while (r.at < bytes.length) {
      const step = readNumber(r);
      day += step % 2 ? -(step + 1) / 2 : step / 2;
      const square = bytes[r.at++];
      const length = readNumber(r);
      const [from, key] = [r.at, square ? tileInBlock(tile, square - 1) : tile];
      r.at += length;
      const places = (key < 0 ? cover.blocks : cover.tiles).get(key);
      if (!places || partOf(fact, day) !== part) continue;
      let sum = sums.get(day);
      if (!sum) sums.set(day, sum = { units: 0, first: Infinity, last: -Infinity, index: 0 });
      addSection(bytes, from, r.at, places, key, cover, sum);
    }
  }
}

// A section read again, run by run and stretch by stretch (spotRun): each point inside or not by
// its cell, and the time between consecutive points inside added up. (A near step stays in the
// square: the runs are the points in it.)
function addSection(bytes, from, end, places, key, cover, sum) {
  const { row: row0, column: column0, side } = spanOf(key);
  const wide = side > 16;
  const r = { bytes, at: from };
  let [index, time] = [0, 0];
  while (r.at < end) {
    index += readNumber(r);
    let place = wide ? bytes[r.at++] | (bytes[r.at++] << 8) : bytes[r.at++];
    const before = readNumber(r);
    const interval = before ? readNumber(r) : 0;
    time += readNumber(r);
    const stretches = readNumber(r);
    let inside = places[place] === 1;
    if (before && inside) {
      const [dy, dx] = cellStepOf(before);
      if (insideCover(cover, row0 + Math.floor(place / side) + dy, column0 + (place % side) + dx)) sum.units += interval;
    }
    for (let s = 0; s < stretches; s++) {
      let more = 0;
      if (s === 0) {
        more = readNumber(r);
      } else {
        const was = inside;
        const step = bytes[r.at++];
        if (step) {
          const [dy, dx] = cellStepOf(step);
          place += dy * side + dx;
        } else {
          place = wide ? bytes[r.at++] | (bytes[r.at++] << 8) : bytes[r.at++];
        }
        inside = places[place] === 1;
        const field = readNumber(r);
        more = field & 1;
        const interval = field >> 1 ? (field >> 1) - 1 : readNumber(r);
        index += 1;
        time += interval;
        if (was && inside && field >> 1) sum.units += interval;
      }
      const [count, span] = more ? [readNumber(r), readNumber(r)] : [0, 0];
      if (inside) {
        if (time < sum.first || (time === sum.first && index < sum.index)) [sum.first, sum.index] = [time, index];
        sum.last = Math.max(sum.last, time + span);
        sum.units += span;
      }
      index += count;
      time += span;
    }
    index += 1;
  }
}

// The days at a spot within a radius, newest first, with the minutes of each (whole minutes of
// its time inside); the bin's days left out. The tiles read for an earlier answer are read again
// only when the store has changed since.
async function findVisits(spot, radius) {
  const cover = coverOf(spot, radius);
  const tiles = [...cover.tiles.keys()];
  const keys = [...new Set(tiles.map(blockOf)), ...tiles];
  const missing = keys.filter((key) => !visits.records.has(key));
  if (missing.length || !visits.read) {
    for (const key of missing) visits.records.set(key, []);
    visits.read = await readSpotRecords(missing, (records) => records.length && visits.records.get(records[0].tile).push(...records));
  }
  const sums = new Map();
  for (const key of keys) addRecords(visits.records.get(key), cover, visits.read.fact, sums);
  const days = [];
  for (const day of Float64Array.from(sums.keys()).sort().reverse()) {
    const [sum, date] = [sums.get(day), dateOf(day)];
    if (visits.read.hidden.has(date) || sum.first === Infinity) continue;
    const base = sectionBaseOfDay(day);
    days.push({ date, first: base + sum.first * SPOT_UNIT, last: base + sum.last * SPOT_UNIT, index: sum.index,
      minutes: Math.floor(sum.units * SPOT_UNIT / 60000) });
  }
  return days;
}

// What was read is out of date once the store changes.
function forgetVisitTiles() {
  visits.records.clear();
  visits.read = null;
}
