/* ---- the archive reader ---- */

// The fingerprint of each day record read, by the record: the SHA-256 of the hashes of its route
// file's and its workbook's entries (entryHash), its first 128 bits in hex. Two days with one
// fingerprint are the same record, so an import need not write again a day the store holds.
const reading = { prints: new WeakMap() };

const ROUTE_NAME = /^routes\/\d{4}-\d{2}-\d{2}\.json$/;
const BOOK_NAME = /^excel\/Wayloom_\d{4}-\d{2}-\d{2}\.xlsx$/;
// A day brought from elsewhere, as a backup keeps it: its points and sources, no workbook.
const IMPORTED_NAME = /^imported\/\d{4}-\d{2}-\d{2}\.json$/;
// The places their owner named, as a backup keeps them: { version: 1, places: [{ name, lat, lon, radius }] }.
const NAMED_ENTRY = 'named-places.json';
const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
// Strict UTF-8; the decoder drops one leading byte-order mark by itself.
const utf8 = new TextDecoder('utf-8', { fatal: true });

function sha256(bytes) {
  return crypto.subtle.digest('SHA-256', bytes);
}

// An entry's hash: the SHA-256 of its bytes as they lie in the archive, followed by its method and
// its declared size. One entry's is another's only where both hold the same content, declared
// alike (the same bytes inflate alike), and hashing the deflated bytes costs a tenth of hashing
// what they inflate to. (The same day deflated otherwise gets another fingerprint, and is then
// written again: nothing is lost.)
function entryHash(data, method, size) {
  const tail = new DataView(new ArrayBuffer(10));
  tail.setUint16(0, method, true);
  tail.setFloat64(2, size, true);
  return sha256(data).then((hash) => sha256(new Uint8Array([...new Uint8Array(hash), ...new Uint8Array(tail.buffer)])));
}

// The fingerprint from the promises of its entries' hashes.
async function fingerprint(...parts) {
  const hashes = await Promise.all(parts);
  const joined = new Uint8Array(32 * hashes.length);
  hashes.forEach((hash, k) => joined.set(new Uint8Array(hash), 32 * k));
  const print = new Uint8Array(await sha256(joined)).subarray(0, 16);
  return Array.from(print, (b) => (b < 16 ? '0' : '') + b.toString(16)).join('');
}

// Reads a record archive in memory and returns its day records, or throws with one message.
// progress(share) hears how much of the work is done, from 0 to 1: the share of its days made.
// offer(day, print) is handed each day made, as soon as its route file is found sound, with the
// promise of its fingerprint. `known(first, last)`, the stored digests' prints by date from one
// date to another (printsBetween), lets a day of the phone's whose stored fingerprint is that of
// its entries be known from their deflated bytes alone: it is not inflated, parsed or checked
// again (the same bytes, declared alike, were found sound when they were stored), and comes back
// as { date, same: true }, which nothing need write. (Where the prints cannot be read, no day is
// known: a store that does not open fails the save, not the reading.) named(places) is handed the
// named places a backup holds (those of a sound form).
async function readArchive(file, progress = () => {}, offer = () => {}, known = null, named = () => {}) {
  if (!file || file.size > MAX_ARCHIVE) fail('50 MB 이하의 기록 ZIP을 선택해 주세요.');
  const inflating = startArchiveInflating(file);
  let kept = null;
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const view = new DataView(bytes.buffer);
    const end = endRecordAt(view);
    if (end < 0) fail(ZIP_UNSURE);
    const { entries, failure } = keptEntries(bytes, view, end);
    const hashes = new Map(entries.map(({ name, data, method, size }) => [name, entryHash(data, method, size)]));
    const same = await sameDays(entries, hashes, known);
    kept = inflateEntries(entries, same, await inflating.able);
    try {
      if (failure) throw failure;
      const days = await pairDays(entries, kept.bytes, hashes, same, progress, offer);
      await kept.done;  // a workbook without its route file is inflated too
      if (kept.bytes.has(NAMED_ENTRY)) named(namedIn(await kept.bytes.get(NAMED_ENTRY)));
      return days;
    } catch (error) {
      // Every entry is inflated before any route file is found wanting: an entry that does not
      // inflate is answered first, as is the archive's own failure before a route file's.
      if (error.name !== 'AbortError') await kept.done;
      throw error;
    }
  } finally {
    inflating.stop();
    kept?.stop();
  }
}

// The named places of a backup's list that are of a sound form; a damaged list names none.
function namedIn(bytes) {
  try {
    const places = JSON.parse(utf8.decode(bytes)).places;
    return Array.isArray(places) ? places.filter(isNamedPlace).map(({ name, lat, lon, radius }) => ({ name, lat, lon, radius })) : [];
  } catch {
    return [];
  }
}

// Walks the central directory and keeps the route files and day workbooks, as their bytes lie in
// the archive, until one of them breaks the archive's rules: that failure is answered beside the
// entries before it, whose own failures (in inflating them) come first.
function keptEntries(bytes, view, end) {
  const at = view.getUint32(end + 16, true);
  if (at > end) fail(ZIP_LIST_BROKEN);
  // A record's name or comment may run into the end record, as the phone's archives allow.
  const listed = directoryEntries(new DataView(bytes.buffer, at), view.getUint16(end + 10, true), utf8, end - at);
  const entries = [];
  const names = new Set();
  let total = 0;
  try {
    for (const { name, method, packed, size, local } of listed) {
      if (!ROUTE_NAME.test(name) && !BOOK_NAME.test(name) && !IMPORTED_NAME.test(name) && name !== NAMED_ENTRY) continue;
      total += size;
      if (size > MAX_ENTRY || total > MAX_KEPT || local + 30 > bytes.length || names.has(name)
        || view.getUint32(local, true) !== 0x04034b50) fail('지원 범위를 벗어난 ZIP 항목입니다.');
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > bytes.length) fail(ZIP_ENTRY_BROKEN);
      if (method !== 8 && (method !== 0 || packed !== size)) fail(ZIP_UNSUPPORTED);
      names.add(name);
      entries.push({ name, method, size, data: bytes.subarray(start, start + packed) });
    }
  } catch (failure) {
    return { entries, failure };
  }
  return { entries, failure: null };
}

// The dates whose route file and workbook are, by their hashes, those of the phone's day stored
// under that date (its digest's print). Only the hashes of stored dates are waited for.
async function sameDays(entries, hashes, known) {
  const dates = entries.filter(({ name }) => ROUTE_NAME.test(name)).map(({ name }) => dayOf(name)).sort();
  const prints = known && dates.length ? await known(dates[0], dates.at(-1)).catch(() => null) : null;
  const stored = dates.filter((date) => prints?.get(date)?.print && !prints.get(date).sources && hashes.has('excel/Wayloom_' + date + '.xlsx'));
  const mine = await Promise.all(stored.map((date) => fingerprint(hashes.get('routes/' + date + '.json'), hashes.get('excel/Wayloom_' + date + '.xlsx'))));
  return new Set(stored.filter((date, k) => mine[k] === prints.get(date).print));
}

// The kept entries, by name, each the promise of its bytes (a stored one's as it lies), but those
// of days known the same. The deflated ones are inflated in turn by the worker where it can
// (`worker`, from startArchiveInflating), each handed over as soon as it is, a route file's as
// its text (or its failure to decode), so that the page checks the first days while the others
// inflate; else by the page. `done` settles once all are inflated, or fails as the first that
// does not inflate, and so do those after it; stop() ends the inflating where it goes on.
function inflateEntries(entries, same, worker) {
  const kept = entries.filter(({ name }) => name.startsWith('imported/') || !same.has(dayOf(name)));
  const deflated = kept.filter(({ method }) => method === 8)
    .map(({ name, data, size }) => ({ data, size, text: ROUTE_NAME.test(name) || IMPORTED_NAME.test(name) }));
  const waiting = [];  // the answers of the deflated entries, in order
  const bytes = new Map(kept.map(({ name, method, data }) => [name,
    method === 8 ? new Promise((resolve, reject) => waiting.push({ resolve, reject })) : Promise.resolve(data)]));
  for (const promise of bytes.values()) promise.catch(() => {});  // found where it is awaited
  let [told, finish] = [0, null];
  const done = new Promise((resolve, reject) => { finish = { resolve, reject }; });
  done.catch(() => {});  // found where it is awaited
  // The next entry's bytes or text (`out`), or its text's failure (`undecoded`); or its failure to
  // inflate (`error`), which is that of every one after it too. Whether more are wanted.
  const settle = ({ out, undecoded, error }) => {
    if (told === waiting.length) return false;
    if (error) {
      for (const answer of waiting.splice(told)) answer.reject(error);
      finish.reject(error);
      return false;
    }
    const answer = waiting[told];
    waiting[told++] = null;  // its bytes go with the day made of them
    if (undecoded) answer.reject(undecoded);
    else answer.resolve(out);
    if (told === waiting.length) finish.resolve();
    return told < waiting.length;
  };
  if (!waiting.length) finish.resolve();
  else if (worker) worker.inflate(deflated, settle, () => inflateOnPage(deflated, told, settle));
  else inflateOnPage(deflated, 0, settle);
  return { bytes, done, stop: () => waiting.splice(told) };
}

// The date a route file's or workbook's name holds.
function dayOf(name) {
  return name.startsWith('routes/') ? name.slice(7, 17) : name.slice(14, 24);
}

// Each route file is parsed as soon as its bytes are in hand (`kept`, their promises by name), and
// needs its workbook; a failure waits for the other entries (readArchive). Between two days the
// page gets a turn to paint, and the bytes of a day made are let go; the days' fingerprints are
// finished meanwhile, off the page's thread. A day known the same stands by its date alone.
async function pairDays(entries, kept, hashes, same, progress, offer) {
  const routes = entries.map(({ name }) => name).filter((name) => name.startsWith('routes/'));
  const imported = [...kept.keys()].filter((name) => name.startsWith('imported/'));
  const days = [];
  const prints = [];
  for (const name of routes) {
    if (same.has(dayOf(name))) {
      days.push({ date: dayOf(name), same: true });
      continue;
    }
    const file = JSON.parse(entryText(await kept.get(name)));
    if (!checkRoute(file, name)) fail('이동 기록 형식이 올바르지 않습니다.');
    const bookName = 'excel/Wayloom_' + file.date + '.xlsx';
    const book = await kept.get(bookName);
    if (!book) fail(file.date + ' 날짜의 엑셀 파일이 없습니다.');
    const day = { date: file.date, points: file.points, workbook: new Blob([book], { type: XLSX_TYPE }) };
    const print = fingerprint(hashes.get(name), hashes.get(bookName));
    prints.push(print.then((done) => reading.prints.set(day, done)));
    offer(day, print);
    days.push(day);
    kept.delete(name);
    kept.delete(bookName);
    progress(days.length / (routes.length + imported.length));
    await nextTask();
  }
  // A backup's days from elsewhere; where the archive holds the phone's own day of a date, that
  // one is kept, as an import keeps it.
  const phones = new Set(days.map((day) => day.date));
  for (const name of imported) {
    const file = JSON.parse(entryText(await kept.get(name)));
    if (!checkImported(file, name)) fail('이동 기록 형식이 올바르지 않습니다.');
    kept.delete(name);
    if (phones.has(file.date)) continue;
    const day = { date: file.date, points: file.points, sources: file.sources };
    const print = fingerprint(hashes.get(name));
    prints.push(print.then((done) => reading.prints.set(day, done)));
    offer(day, print);
    days.push(day);
    progress(days.length / (routes.length + imported.length));
    await nextTask();
  }
  if (!days.length) fail('ZIP에 날짜별 이동 기록이 없습니다.');
  await Promise.all(prints);
  return days;
}

// A JSON entry's text: as the worker decoded it, or decoded here from its bytes.
function entryText(entry) {
  return typeof entry === 'string' ? entry : utf8.decode(entry);
}
