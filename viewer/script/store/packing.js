// A day from elsewhere as the store keeps it: its points in columns of typed arrays and its
// addresses once each (writing a tenth of the objects costs a tenth), the place of a point without
// an address -1, and how near a borrowed address was recorded (NOT_NEAR where none was borrowed).
const NOT_NEAR = 255;

function packDay({ date, points, sources }) {
  const n = points.length;
  const columns = packedColumns(n);
  const places = [];
  const number = addressNumbers(places);
  let [before, which] = [null, -1];
  for (let i = 0; i < n; i++) {
    const point = points[i];
    [columns.ms[i], columns.lat[i], columns.lon[i]] = [point.ms, point.lat, point.lon];
    if (!before || !sameAddress(point, before)) [before, which] = [point, number(point.region, point.road, point.lot)];
    columns.place[i] = which;
    if (point.near !== undefined) columns.near[i] = point.near;
  }
  return { date, sources, columns, places };
}

// Numbers a packed day's addresses, each once, in `places` ([region, road, lot]); -1 for none.
function addressNumbers(places) {
  let book = null;  // (made at the first address: a day that has none needs none)
  return (region, road, lot) => {
    if (!region && !road && !lot) return -1;
    book ??= addressBook();
    const number = addressNumber(book, region, road, lot);
    if (number === places.length) places.push([region, road, lot]);
    return number;
  };
}

// The columns of a packed day of n points, in one buffer: one allocation instead of five (each
// costs the page as much as copying thousands of points), and the store keeps the buffer once.
function packedColumns(n) {
  const buffer = new ArrayBuffer(29 * n);
  return { ms: new Float64Array(buffer, 0, n), lat: new Float64Array(buffer, 8 * n, n), lon: new Float64Array(buffer, 16 * n, n),
    place: new Int32Array(buffer, 24 * n, n), near: new Uint8Array(buffer, 28 * n, n).fill(NOT_NEAR) };
}

function unpackDay({ date, sources, columns, places }) {
  const { ms, lat, lon, place, near } = columns;
  const points = new Array(ms.length);
  for (let i = 0; i < points.length; i++) {
    const [region, road, lot] = place[i] < 0 ? ['', '', ''] : places[place[i]];
    points[i] = near[i] === NOT_NEAR ? { ms: ms[i], lat: lat[i], lon: lon[i], region, road, lot }
      : { ms: ms[i], lat: lat[i], lon: lon[i], region, road, lot, near: near[i] };
  }
  return { date, points, sources };
}

// addressDraft of a packed day: its points' addresses told apart by their numbers, each found in
// the page's address book once (a borrowed address may change from one point to the next).
function packedDraft(shape, { columns: { ms, place }, places }) {
  const book = store.places.book;
  const numbers = places.map(([region, road, lot]) => addressNumber(book, region, road, lot));
  const none = addressNumber(book, '', '', '');
  const numberAt = (i) => (place[i] < 0 ? none : numbers[place[i]]);
  return namedDraft(shape, undefined, ms.length, (i) => ms[i], null, (i) => place[i] === place[i - 1], book, numberAt);
}

// A stored day's record as the page reads it: a day from elsewhere unpacked (null when that
// fails: what cannot be read is told apart as unreadable), any other as it is.
function readDay(record) {
  if (!record?.columns) return record;
  try {
    return unpackDay(record);
  } catch {
    return null;
  }
}
