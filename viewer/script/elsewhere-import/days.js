// A buffer's points by their Seoul dates, each date's as one part: { date, pieces }, its pieces
// ({ source, from, count, named }) the runs of its points in the order they were read. A file
// gives its points mostly in time order, so a date's points lie in a run or a few. Nothing is
// copied: the runs are found a chunk at a time, with a turn for the page between. A piece views
// its chunk, so it is never stored (that would store the chunk: stageBuffer copies).
async function partsOf(buffer) {
  const seoulDate = seoulDates();
  const runs = [];   // { date, source, start, from, count, named } of neighbouring points of one date in one chunk
  for (const [c, chunk] of buffer.chunks.entries()) {
    if (c) await nextTask();
    findRuns(chunk, c * CHUNK_POINTS, seoulDate, runs);
  }
  nameRuns(buffer, runs);
  return [...Map.groupBy(runs, (run) => run.date)].map(([date, pieces]) => ({ date, pieces }));
}

function pointsOf(pieces) {
  return pieces.reduce((n, piece) => n + piece.count, 0);
}

// Adds a chunk's runs; `start` is the buffer's index of its first point. (Apart from the async
// function, whose locals cost more.)
function findRuns(chunk, start, seoulDate, runs) {
  const { ms, n } = chunk;
  for (let i = 0; i < n;) {
    const date = seoulDate(ms[i]);
    let to = i + 1;
    while (to < n && seoulDate(ms[to]) === date) to++;
    runs.push({ date, source: chunk, start: start + i, from: i, count: to - i, named: [] });
    i = to;
  }
}

// Each run's points that name their own place, as [index in the run, place].
function nameRuns(buffer, runs) {
  let r = 0;
  for (const [i, place] of buffer.named) {  // by index, as the points were read
    while (runs[r].start + runs[r].count <= i) r++;
    runs[r].named.push([i - runs[r].start, place]);
  }
}

// Copies pieces ({ source, from, count, named }) one after another into `target` from its n on;
// answers their named points as [index in target, place].
function appendPieces(target, pieces) {
  const named = [];
  for (const piece of pieces) {
    copyPoints(piece.source, piece.from, target, target.n, piece.count);
    for (const [i, place] of piece.named) named.push([target.n + i, place]);
    target.n += piece.count;
  }
  return named;
}

// Each part is staged in arrays of its own, made as the staging puts it (stageParts), numbered
// in the order the points were read.
async function stageBuffer(gathered, buffer) {
  const dated = await partsOf(buffer);
  const first = gathered.parts;
  gathered.parts += dated.length;
  for (const { date, pieces } of dated) gathered.counts.set(date, (gathered.counts.get(date) ?? 0) + pointsOf(pieces));
  return stageParts(dated.length, (k) => {
    const { date, pieces } = dated[k];
    const part = newBuffer(pointsOf(pieces));
    const named = appendPieces(part, pieces);
    return { job: gathered.job, part: first + k, date, ms: part.ms, lat: part.lat, lon: part.lon, named };
  }, (k) => pointsOf(dated[k].pieces) / STAGE_SHARE);
}

// Staged parts ({ date, ms, lat, lon, named }) as pieces, by date.
function stagedPieces(parts) {
  const pieces = (list) => list.map((part) => ({ source: part, from: 0, count: part.ms.length, named: part.named }));
  return new Map([...Map.groupBy(parts, (part) => part.date)].map(([date, list]) => [date, pieces(list)]));
}

// A date's points from its pieces, in time order and one a second, packed as the store keeps them
// (packedColumns; their addresses come later: importedDay): where two fall in one second, the
// first read stays, unless only the later one names its own place. A file mostly gives its
// points in time order and a second apart already: then they are copied as they are. Otherwise
// they are gathered in `scratch` (kept from day to day, so that no day takes new memory for it),
// ordered, and those kept copied. The date's stored digest, if any, decides first: a date the
// phone recorded itself is left alone (`kept`), and a day from elsewhere of the very same seconds
// (its print) is not made again (`same`): it would add nothing. The write checks again what it
// writes over.
function dayOfPieces(date, pieces, scratch, digest) {
  if (digest && !digest.sources) return { date, kept: true };
  const total = pointsOf(pieces);
  const { sorted, apart } = orderOf(pieces);
  if (sorted && apart) {
    if (digest && digest.print === secondsPrint(instantsOf(pieces))) return { date, same: true };
    const columns = packedColumns(total);
    return { date, columns, named: new Map(appendPieces({ n: 0, ...columns }, pieces)) };
  }
  if (scratch.ms.length < total) Object.assign(scratch, newScratch(total));
  scratch.n = 0;
  const given = new Map(appendPieces(scratch, pieces));
  const { ms, lat, lon, keep } = scratch;
  const order = sorted ? null : timeOrder(ms.subarray(0, total), scratch.order.subarray(0, total), scratch.keys.subarray(0, total));
  const named = new Map();
  let n = 0;
  for (let k = 0; k < total; k++) {
    const i = order ? order[k] : k;
    const place = given.size ? given.get(i) : undefined;
    if (n > 0 && Math.floor(ms[keep[n - 1]] / 1000) === Math.floor(ms[i] / 1000)) {
      if (!place || named.has(n - 1)) continue;
      n -= 1;  // the later point names its place: it takes the second
    }
    keep[n] = i;
    if (place) named.set(n, place);
    n += 1;
  }
  if (digest) {
    const kept = scratch.keys.subarray(0, n);  // the sort is done with them
    for (let k = 0; k < n; k++) kept[k] = ms[keep[k]];
    if (digest.print === secondsPrint([kept])) return { date, same: true };
  }
  const columns = packedColumns(n);
  for (let k = 0; k < n; k++) {
    columns.ms[k] = ms[keep[k]];
    columns.lat[k] = lat[keep[k]];
    columns.lon[k] = lon[keep[k]];
  }
  return { date, columns, named };
}

function newScratch(size) {
  return { ...newBuffer(size), order: new Uint32Array(size), keep: new Uint32Array(size), keys: new Float64Array(size) };
}

// The instants of pieces, as lists one after another.
function instantsOf(pieces) {
  return pieces.map(({ source: { ms }, from, count }) => ms.subarray(from, from + count));
}

// Whether pieces' instants are in order, and each in a later second than the one before.
function orderOf(pieces) {
  let [sorted, apart, before] = [true, true, -Infinity];
  for (const { source: { ms }, from, count } of pieces) {
    for (let i = from; i < from + count && sorted; i++) {
      sorted = before <= ms[i];
      apart &&= Math.floor(before / 1000) !== Math.floor(ms[i] / 1000);
      before = ms[i];
    }
  }
  return { sorted, apart };
}

// The indices of instants in time order (the earlier read first among equals), in `order`. Whole
// milliseconds a day apart at most are ordered as numbers ((instant - first) * count + index, in
// `keys`) by the typed array's own sort, three times as fast as a comparing function.
function timeOrder(ms, order, keys) {
  const n = ms.length;
  let [low, high, whole] = [Infinity, -Infinity, true];
  for (let i = 0; i < n; i++) {
    low = Math.min(low, ms[i]);
    high = Math.max(high, ms[i]);
    whole &&= Number.isInteger(ms[i]);
  }
  if (!whole || (high - low + 1) * n > Number.MAX_SAFE_INTEGER) {
    for (let i = 0; i < n; i++) order[i] = i;
    return order.sort((a, b) => ms[a] - ms[b] || a - b);
  }
  for (let i = 0; i < n; i++) keys[i] = (ms[i] - low) * n + i;
  keys.sort();
  for (let i = 0; i < n; i++) order[i] = keys[i] % n;
  return order;
}
