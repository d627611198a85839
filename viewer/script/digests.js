/* ---- day digests ---- */

// A day's digest holds what the overviews need without reading the day: its point count, first
// and last instant, the distance and pauses as the summary line counts them, its stays (where
// and how long), and its
// distinct places, each with its first and last instant, its number of points and the index of
// its first point. Places are stored once for all days (the places store) and named in a
// digest by number. Beside the digest, in a store of its own, lies the day's outline: its route
// with every vertex ranked, so that many days can be drawn at once at any scale.

const utf16 = new TextDecoder('utf-16le');

const MIN_RANK = 1e-6;  // degrees: a vertex that bends its line less (about 0.1 m) is never kept

// The parts of a digest made from the points alone. Its places are told apart by their address
// (addressNumber); the store numbers them when it saves the digest (finishDigest). A day read from
// an archive also has its fingerprint (`print`). The page drafts with its own address book
// (`book`: see namedDraft).
function draftDigest(date, points, print, book = null) {
  return addressDraft(draftShape(date, points), points, print, book);
}

// The draft of a stored day, which names its sources when it came from elsewhere.
function draftDay({ date, points, sources }) {
  return { ...draftDigest(date, points), sources };
}

// What a digest takes from the points' instants and places alone (not their addresses): the
// story's figures, its stays as pairs of point indices with where each was, and the outline; and
// beside the digest, the day's cells of spots. The drafting worker makes these from numbers that
// cross to it without a copy.
function draftShape(date, points) {
  const told = extendStory(points, untold());
  return {
    date, count: points.length, first: points[0].ms, last: points[points.length - 1].ms,
    metres: told.metres, pauses: told.pauses, stays: told.stays, centres: stayCentres(points, told.stays),
    outline: outlineOf(date, points), spots: spotsOf(date, points),
  };
}

// A shape with the day's addresses: its distinct places, and each stay named by its first point's.
function addressDraft(shape, points, print, book = null) {
  return namedDraft(shape, print, points.length, (i) => points[i].ms, (i) => points[i], (i) => sameAddress(points[i], points[i - 1]), book);
}

// addressDraft of a day read through msAt(i), addressAt(i) (point i's { region, road, lot },
// asked where it differs from point i - 1's) and sameAsBefore(i) (whether it does not). Its
// distinct places are columns, a row a place in the order first met: its first and last instant,
// its number of points, the index of its first point, and its address; a stay names its place by
// row. The addresses are told apart in `book`, or in one of the draft's own: drafted with the
// page's book (the store's), the places carry their numbers in it (`address`), so that the store
// need not find them again; else their texts (`region`, `road`, `lot`). numberAt(i), where given,
// is the number of point i's address in `book`, found beforehand (addressAt is then not asked).
function namedDraft(shape, print, n, msAt, addressAt, sameAsBefore, book = null, numberAt = null) {
  const own = book ?? addressBook();
  const day = ++own.day;
  const numberOf = numberAt ?? ((i) => {
    const { region, road, lot } = addressAt(i);
    return addressNumber(own, region, road, lot);
  });
  const [first, last, count, index, address] = [new Float64Array(n), new Float64Array(n), new Uint32Array(n), new Uint32Array(n), new Int32Array(n)];
  let [m, row] = [0, -1];
  for (let i = 0; i < n; i++) {
    // Neighbouring points mostly share their address: only a change costs a look-up.
    if (row < 0 || !sameAsBefore(i)) {
      const a = numberOf(i);
      if (own.seen[a] === day) row = own.row[a];
      else {
        own.seen[a] = day;
        own.row[a] = row = m++;
        first[row] = msAt(i);
        index[row] = i;
        address[row] = a;
      }
    }
    count[row] += 1;
    last[row] = msAt(i);
  }
  const places = { length: m, first: first.slice(0, m), last: last.slice(0, m), count: count.slice(0, m), index: index.slice(0, m) };
  if (book) places.address = address.slice(0, m);
  else for (const field of ['region', 'road', 'lot']) places[field] = Array.from(address.subarray(0, m), (a) => own[field][a]);
  const stays = shape.stays.map(([from, to], k) => ({ from: msAt(from), to: msAt(to), place: own.row[numberOf(from)],
    lat: shape.centres[2 * k], lon: shape.centres[2 * k + 1] }));
  return { ...shape, print, places, stays };
}

// Whole minutes from the minute of `first` to the minute of `ms`, and back to that minute's start:
// Seoul's offset is whole minutes, so the clock shows the same hour and minute for both.
function minutesAfter(first, ms) {
  return Math.floor(ms / 60000) - Math.floor(first / 60000);
}

function minuteOf(first, minutes) {
  return (Math.floor(first / 60000) + minutes) * 60000;
}

// (The lot first: of neighbouring points' addresses, it mostly tells them apart.)
function sameAddress(a, b) {
  return a.lot === b.lot && a.road === b.road && a.region === b.region;
}

// The digest as stored: figures in typed arrays, places by number (`ids`, in the order of its
// places, as the store numbered them), their first and last instants as whole minutes after the
// minute of the day's first (minutesAfter: what a search shows of them is the clock's hour and
// minute), a stay by its place, its length in milliseconds and where it was (a day holds no more
// than 10,000 points). A digest made before stays were placed has no lat and lon.
function finishDigest(draft, ids) {
  const n = draft.places.length;
  const places = { id: ids, first: new Uint16Array(n), last: new Uint16Array(n),
    count: Uint16Array.from(draft.places.count), index: Uint16Array.from(draft.places.index) };
  for (let k = 0; k < n; k++) {
    places.first[k] = minutesAfter(draft.first, draft.places.first[k]);
    places.last[k] = minutesAfter(draft.first, draft.places.last[k]);
  }
  const stays = { place: Uint32Array.from(draft.stays, (s) => ids[s.place]), ms: Uint32Array.from(draft.stays, (s) => s.to - s.from),
    lat: Float64Array.from(draft.stays, (s) => s.lat), lon: Float64Array.from(draft.stays, (s) => s.lon) };
  const { date, print, sources, count, first, last, metres, pauses } = draft;
  return { date, print, ...(sources && { sources }), count, first, last, metres, pauses, places, stays };
}

// The route's runs, every vertex ranked by how far it bends its line: drawn at d degrees to the
// pixel, the vertices ranked above d make a line within a pixel of the route (Douglas–Peucker
// at that tolerance, each vertex ranked no higher than the one whose split found it). Latitude
// is stretched as a map stretches it at the day's latitude, which keeps the promise on the map
// and only strengthens it on the schematic, where degrees are drawn alike.
//
// Kept small, as a digest should be: vertices that bend their line less than `floor`, a
// thousandth of the day's extent (its farthest point from its first), are left out (a drawing
// of any range holding the day, as wide as the range's canvas, needs none of them); places are
// whole steps of a sixteen-thousandth of the extent from the day's first point; ranks are
// quarter octaves above the floor (255 for a run's ends, always drawn). unpackOutline gives them
// back as degrees and ranks.
function outlineOf(date, points) {
  const n = points.length;
  const [lon0, lat0] = [points[0].lon, points[0].lat];
  const stretch = 1 / Math.max(0.125, Math.cos(lat0 * Math.PI / 180));
  const x = new Float64Array(n);
  const y = new Float64Array(n);
  let extent = MIN_RANK;
  for (let i = 0; i < n; i++) {
    x[i] = points[i].lon - lon0;
    y[i] = (points[i].lat - lat0) * stretch;
    extent = Math.max(extent, Math.abs(x[i]), Math.abs(points[i].lat - lat0));
  }
  const floor = Math.max(MIN_RANK, extent / 1000);
  const rank = new Float64Array(n);
  const runs = [];
  for (let from = 0; from < n;) {
    let to = from;
    while (to + 1 < n && !opensSegment(points, to + 1)) to += 1;
    rankRun(x, y, from, to, rank, floor);
    runs.push(from);
    from = to + 1;
  }
  const kept = [];
  const starts = [];
  for (let i = 0, r = 0; i < n; i++) {
    if (r < runs.length && runs[r] === i) starts.push(kept.length), r++;
    if (rank[i] > floor) kept.push(i);
  }
  const step = extent / 16000;
  const outline = { date, lon0, lat0, floor, step, runs: Uint32Array.from(starts),
    x: new Int16Array(kept.length), y: new Int16Array(kept.length), level: new Uint8Array(kept.length) };
  kept.forEach((i, k) => {
    outline.x[k] = Math.round(x[i] / step);
    outline.y[k] = Math.round(y[i] / stretch / step);
    outline.level[k] = rank[i] === Infinity ? 255 : Math.min(254, 1 + Math.floor(4 * Math.log2(rank[i] / floor)));
  });
  return outline;
}

// An outline's vertices as offsets in degrees from its first point, each with a rank no lower
// than its own plus how far rounding to steps may have moved it: the vertices ranked above d
// still make a line within d of the route.
function unpackOutline({ lon0, lat0, floor, step, runs, x, y, level }) {
  const moved = step * Math.SQRT1_2;
  const outline = { lon0, lat0, runs, lon: new Float32Array(x.length), lat: new Float32Array(x.length),
    rank: new Float32Array(x.length) };
  for (let k = 0; k < x.length; k++) {
    outline.lon[k] = x[k] * step;
    outline.lat[k] = y[k] * step;
    outline.rank[k] = level[k] === 255 ? Infinity : floor * 2 ** (level[k] / 4) + moved;
  }
  return outline;
}

// Ranks the vertices of one run, from..to: the ends are always drawn, and what bends its line
// no more than `floor` is never. Distances to a segment are compared squared; only the
// farthest one's is rooted.
function rankRun(x, y, from, to, rank, floor) {
  rank[from] = Infinity;
  rank[to] = Infinity;
  const stack = [from, to, Infinity];
  while (stack.length) {
    const limit = stack.pop();
    const b = stack.pop();
    const a = stack.pop();
    const ax = x[a];  // (not destructured: in this loop that costs a fifth)
    const ay = y[a];
    const dx = x[b] - ax;
    const dy = y[b] - ay;
    const length = dx * dx + dy * dy;
    let far = -1;
    let most = floor * floor;
    for (let i = a + 1; i < b; i++) {
      let px = x[i] - ax;
      let py = y[i] - ay;
      if (length) {
        const t = Math.min(1, Math.max(0, (px * dx + py * dy) / length));
        px -= t * dx;
        py -= t * dy;
      }
      const d = px * px + py * py;
      if (d > most) {
        far = i;
        most = d;
      }
    }
    if (far < 0) continue;
    rank[far] = Math.min(Math.sqrt(most), limit);
    stack.push(a, far, rank[far], far, b, rank[far]);
  }
}

// What a search compares of a place: its three addresses in one text, each normalised as NFKC
// does (width, composition) and in lower case, one line each so that no term spans two. The
// store keeps the text only where it differs from the addresses as they are (textOf).
function placeRecord({ region, road, lot }) {
  return { region, road, lot, text: searchable(region) + '\n' + searchable(road) + '\n' + searchable(lot) };
}

function textOf(region, road, lot) {
  return [region, road, lot].join('\n');
}

// Text of Hangul syllables, digits, lower-case Latin letters, spaces and ASCII signs is already
// as NFKC and lower case leave it; most addresses are, and a test costs a sixth of both.
const SEARCHABLE = /^[\u0020-\u0040\u005b-\u007e\uac00-\ud7a3]*$/;

function searchable(text) {
  return SEARCHABLE.test(text) ? text : text.normalize('NFKC').toLowerCase();
}

// A place's text with every Hangul syllable as its initial consonant (a conjoining choseong,
// which is what NFKC makes of a typed ㄱ to ㅎ).
function initialsOf(text) {
  const codes = new Uint16Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    codes[i] = c >= 0xac00 && c <= 0xd7a3 ? 0x1100 + Math.floor((c - 0xac00) / 588) : c;
  }
  return utf16.decode(codes);
}
