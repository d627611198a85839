// The page's database as a version of the page leaves it, named once: V1 is
// the first version's shape; V2 keeps beside the days their digests and
// outlines, the places they name, a bin and facts about the store; V3 also the points an import
// from elsewhere has staged; V4, the current one, also the cells of spots of every day and the
// places their owner named. writeDays runs inside the page (pass it to page.evaluate) and takes
// the shape it writes, so a store can be written as an older version left it; storeRecords reads
// a store of any version back, inside the page too.
export const V1 = Object.freeze({ name: 'wayloom', version: 1, store: 'days', keyPath: 'date', stores: ['days'] });
export const V2 = Object.freeze({
  ...V1, version: 2, stores: ['days', 'digests', 'outlines', 'places', 'bin', 'hidden', 'facts'],
});
// Version 3 adds the points an import from elsewhere has read but not yet written as days.
export const V3 = Object.freeze({ ...V2, version: 3, stores: [...V2.stores, 'staged'] });
// Version 4 adds the cells of spots (by tile and month, and each day's tiles) and the named places.
export const V4 = Object.freeze({ ...V3, version: 4, stores: [...V3.stores, 'spots', 'spotted', 'named'] });
export const CURRENT = V4;

// Writes day records into the store as an import leaves them; a day without
// workbook bytes gets a small stand-in blob. A first-version database that does
// not exist yet is made; a later version only the page makes, and the days
// written into it wait for their digests until the page next opens it.
export async function writeDays({ shape, days, type }) {
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open(shape.name, shape.version);
    open.onupgradeneeded = () => {
      if (shape.version !== 1) open.transaction.abort();
      else open.result.createObjectStore(shape.store, { keyPath: shape.keyPath });
    };
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const tx = db.transaction(shape.store, 'readwrite');
  for (const d of days) {
    tx.objectStore(shape.store).put({ date: d.date, points: d.points, workbook: new Blob([d.workbook ?? d.date], { type }) });
  }
  await new Promise((done, fail) => { tx.oncomplete = done; tx.onabort = () => fail(tx.error); });
  db.close();
}

// The one way the tests and tools read the page's database, inside the page (through
// lookInStore, or page.evaluateHandle): its version and, for each store named (every store when
// none is), its records, or with `keys` only their keys; a store the database lacks reads as
// empty. Where no database of that name exists the answer is null: reading never makes one,
// which the page would then find.
export async function storeRecords({ name = 'wayloom', stores = null, keys = false } = {}) {
  if (!(await indexedDB.databases()).some((d) => d.name === name)) return null;
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open(name);
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const wanted = stores ?? [...db.objectStoreNames];
  const held = wanted.filter((store) => db.objectStoreNames.contains(store));
  const records = Object.fromEntries(wanted.map((store) => [store, []]));
  if (held.length) {
    const tx = db.transaction(held);
    const requests = held.map((store) => (keys ? tx.objectStore(store).getAllKeys() : tx.objectStore(store).getAll()));
    await new Promise((done, fail) => { tx.oncomplete = done; tx.onabort = () => fail(tx.error); });
    held.forEach((store, k) => { records[store] = requests[k].result; });
  }
  const { version } = db;
  db.close();
  return { version, records };
}

// Runs look(read, arg) inside the page on what storeRecords reads (`what`: its options), so that
// only what `look` answers crosses to the test.
export async function lookInStore(page, what, look, arg) {
  const read = await page.evaluateHandle(storeRecords, what);
  try {
    return await read.evaluate(look, arg);
  } finally {
    await read.dispose();
  }
}

// Every day record, in key order (look with it at the `days` store): its date; its other keys'
// values as JSON text, so that key order and number forms are compared too; and its workbook as
// type, size, SHA-256 and (up to 4 KiB) text, or null for a day from elsewhere. Where no
// database exists the answer is an empty list.
export async function dayRecords(read) {
  const out = [];
  for (const { date, workbook, ...rest } of read?.records.days ?? []) {
    const texts = Object.fromEntries(Object.entries(rest).map(([key, value]) => [key, JSON.stringify(value)]));
    if (!workbook) {
      out.push({ date, ...texts, workbook: null });  // a day from elsewhere has none
      continue;
    }
    const bytes = await workbook.arrayBuffer();
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    out.push({ date, ...texts, workbook: { type: workbook.type, size: workbook.size,
      sha256: Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join(''),
      text: workbook.size <= 4096 ? new TextDecoder().decode(bytes) : null } });
  }
  return out;
}

// The places a version-2 store names, as [region, road, lot] (look with it at the `places`
// store): kept in blocks of numbered places, where a place taken away leaves a null region.
export function placeAddresses(read) {
  // A road or lot address is kept as the length it shares with the region, in one character, then the rest.
  const whole = (region, kept) => region.slice(0, kept.charCodeAt(0)) + kept.slice(1);
  return (read?.records.places ?? []).flatMap((block) => block.region.map((region, k) => [region, block.road[k], block.lot[k]]))
    .filter(([region]) => region !== null && region !== undefined)
    .map(([region, road, lot]) => [region, whole(region, road), whole(region, lot)]);
}
