const FEW_PLACES = 8;                       // recorded places looked through one by one, not parted further

// Runs in the worker (or the page, where there is none): every place the phone recorded on its own
// days not in the bin, with its address, in the order of a tree of halves (recordedTree), so that
// the nearest place to a point is found by looking at a few dozen of them. A phone records the
// same places over and over: places within about a metre of one kept with the same address are
// that one (so a borrowed distance may be a metre longer than the nearest recorded point's).
// Read a hundred days at a time.
async function recordedPlaces(db) {
  const [lat, lon, address] = [[], [], []];
  const addresses = [];
  const spots = [];  // by address, the spots kept with it: whole 1e-5 degrees of latitude and longitude
  const book = addressBook();
  const hidden = new Set(await requested(db.transaction(HIDDEN).objectStore(HIDDEN).getAllKeys()));
  for await (const days of datedRuns(db, DAYS, 100)) {
    for (const day of days) {
      if (hidden.has(day.date) || !isDayRecord(day) || isImported(day)) continue;
      let before = null;
      let which = -1;
      for (const point of day.points) {
        if (!before || !sameAddress(point, before)) {
          which = addressNumber(book, point.region, point.road, point.lot);
          if (which === addresses.length) {
            addresses.push([point.region, point.road, point.lot]);
            spots.push(new Set());
          }
          before = point;
        }
        const spot = Math.round(point.lat * 1e5) * 4e7 + Math.round(point.lon * 1e5);  // exact: |lon| * 1e5 < 2e7
        if (spots[which].has(spot)) continue;
        spots[which].add(spot);
        lat.push(point.lat);
        lon.push(point.lon);
        address.push(which);
      }
    }
  }
  const order = recordedTree(Float64Array.from(lat), Float64Array.from(lon));
  return { lat: Float64Array.from(order, (k) => lat[k]), lon: Float64Array.from(order, (k) => lon[k]),
    address: Int32Array.from(order, (k) => address[k]), addresses };
}

// The places' indices as a tree of halves: the middle entry of each range parts the rest of it,
// by latitude at even depths and by longitude at odd ones, the lower before it, the higher after.
function recordedTree(lat, lon) {
  const order = Uint32Array.from(lat, (_, k) => k);
  const ranges = [[0, order.length, 0]];
  while (ranges.length) {
    const [from, to, depth] = ranges.pop();
    if (to - from < 2) continue;
    const middle = (from + to) >> 1;
    selectRank(order, from, to - 1, middle, depth % 2 ? lon : lat);
    ranges.push([from, middle, depth + 1], [middle + 1, to, depth + 1]);
  }
  return order;
}

// Moves order[from..last] about so that order[rank] is the entry of that rank by key, none before
// it higher and none after it lower (Hoare's selection).
function selectRank(order, from, last, rank, key) {
  while (from < last) {
    const pivot = key[order[(from + last) >> 1]];
    let [i, j] = [from, last];
    while (i <= j) {
      while (key[order[i]] < pivot) i++;
      while (key[order[j]] > pivot) j--;
      if (i > j) break;
      [order[i], order[j]] = [order[j], order[i]];
      [i, j] = [i + 1, j - 1];
    }
    if (rank <= j) last = j;
    else if (rank >= i) from = i;
    else return;
  }
}

// For each point of a day, the number (in recorded.addresses) of the address of the nearest
// recorded point within BORROW_METRES, and that distance in whole metres; -1 where there is none.
function nearRecorded({ lat, lon }, recorded) {
  const n = lat.length;
  const ref = new Int32Array(n).fill(-1);
  const metres = new Uint8Array(n);
  const reach = (BORROW_METRES + 1) ** 2;  // flat and round distances differ by far less at this range
  // Ranges waiting as from, to and depth, each with its line's squared distance: no more than the
  // tree is deep (a side of each level on the way down).
  const waiting = { ranges: new Int32Array(3 * 64), lines: new Float64Array(64) };
  for (let i = 0; i < n && recorded.lat.length; i++) {
    const place = nearestPlace(recorded, lat[i], lon[i], reach, waiting);
    if (place < 0) continue;
    const distance = Math.round(metresApart({ lat: lat[i], lon: lon[i] }, { lat: recorded.lat[place], lon: recorded.lon[place] }));
    if (distance > BORROW_METRES) continue;
    ref[i] = recorded.address[place];
    metres[i] = distance;
  }
  return { ref, metres };
}

// The index of the recorded place nearest a point whose squared distance is below `reach`, on a
// flat map around the point (exact at these distances); -1 where there is none. The places lie in
// the tree's order (recordedTree). It goes down the tree on the point's side of each parting line;
// the other sides wait, with their line's squared distance, and are looked at only while that is
// below the nearest found so far. A range of a few places is looked through, not parted further.
function nearestPlace({ lat: lats, lon: lons }, lat, lon, reach, { ranges, lines }) {
  const toMetres = EARTH_RADIUS * Math.PI / 180;
  const across = toMetres * Math.cos(lat * Math.PI / 180);
  let place = -1;
  let best = reach;
  ranges[0] = 0;
  ranges[1] = lats.length;
  ranges[2] = 0;
  lines[0] = 0;
  for (let top = 0; top >= 0; top--) {
    if (lines[top] >= best) continue;
    let from = ranges[3 * top];
    let to = ranges[3 * top + 1];
    let depth = ranges[3 * top + 2];
    // Down the tree, the middle place of each range looked at; the sides not taken wait. Then
    // the few places left, each (in a loop of its own: a shared function took half as long again).
    for (; to - from > FEW_PLACES; top++) {
      const middle = (from + to) >> 1;
      const dy = (lats[middle] - lat) * toMetres;
      const dx = (lons[middle] - lon) * across;
      if (dx * dx + dy * dy < best) {
        place = middle;
        best = dx * dx + dy * dy;
      }
      const line = depth++ % 2 ? dx : dy;  // from the point to the parting line, east or north
      ranges[3 * top + 2] = depth;
      lines[top] = line * line;
      if (line > 0) {
        ranges[3 * top] = middle + 1;
        ranges[3 * top + 1] = to;
        to = middle;
      } else {
        ranges[3 * top] = from;
        ranges[3 * top + 1] = middle;
        from = middle + 1;
      }
    }
    for (let at = from; at < to; at++) {
      const dy = (lats[at] - lat) * toMetres;
      const dx = (lons[at] - lon) * across;
      if (dx * dx + dy * dy < best) {
        place = at;
        best = dx * dx + dy * dy;
      }
    }
  }
  return place;
}
