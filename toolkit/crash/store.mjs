// The page's database as it lies on disk, read inside the page with IndexedDB itself
// (storeRecords): each record's fingerprint and what the checks need of it, never through the
// page's own code, so that a fault of the page cannot hide one of the store.
import { lookInStore } from '../day-store.mjs';

const STORES = ['days', 'digests', 'outlines', 'places', 'bin', 'hidden', 'facts', 'staged'];

export function storeState(page) {
  return lookInStore(page, { stores: STORES }, stateOf);
}

// Whether the page is done with what it does on opening: every listed day has its digest and
// nothing an import staged is left.
export function storeSettled(page) {
  return lookInStore(page, { stores: ['days', 'hidden', 'digests', 'staged'], keys: true }, (read) => {
    if (!read) return true;
    const { days, hidden, digests, staged } = read.records;
    const [out, indexed] = [new Set(hidden), new Set(digests)];
    return days.every((date) => out.has(date) || indexed.has(date)) && !staged.length;
  });
}

// Runs in the page, on what storeRecords read of STORES.
async function stateOf(read) {
  const empty = { days: {}, bin: [], digests: {}, outlines: [], places: {}, facts: [], staged: 0, hidden: {} };
  if (!read) return empty;
  const { days, digests, outlines, places, bin, hidden, facts, staged } = read.records;

  const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
  const sha = async (bytes) => hex(await crypto.subtle.digest('SHA-256', bytes));
  // A day's record whole: its points (or columns and addresses) and its workbook's bytes. Columns
  // are written out as plain lists first (a replacer would be called for every one of a day's values).
  const print = async ({ workbook, ...rest }) => {
    // A workbook the browser cannot give back is a fault the checks name, not a stop.
    const book = workbook instanceof Blob ? await workbook.arrayBuffer().then(sha, (error) => `unreadable workbook: ${error.name}`) : null;
    const plain = rest.columns ? { ...rest, columns: Object.fromEntries(Object.entries(rest.columns).map(([k, v]) => [k, Array.from(v)])) } : rest;
    return sha(new TextEncoder().encode(JSON.stringify(plain) + book));
  };
  const times = (record) => (record.columns ? Array.from(record.columns.ms) : record.points.map((p) => p.ms));
  // Each day's rarest road-name address among all days: a search for it finds few other days.
  const roadsOf = (record) => new Set(record.columns ? record.places.map((p) => p[1]) : record.points.map((p) => p.road));
  const roads = new Map(days.map((record) => [record.date, [...roadsOf(record)].filter(Boolean)]));
  const often = new Map();
  for (const list of roads.values()) for (const road of list) often.set(road, (often.get(road) ?? 0) + 1);
  const address = (record) => roads.get(record.date).reduce((best, road) => (best && often.get(best) <= often.get(road) ? best : road), null);
  const hiddenAt = Object.fromEntries(hidden.map(({ date, binned }) => [date, binned]));

  const state = { days: {}, bin: [], digests: {}, outlines: outlines.map((o) => o.date), places: {}, facts: facts.map((f) => f.name),
    staged: staged.length, hidden: hiddenAt };
  // The prints are hashed all at once: one after another, each waits its turn at the digest.
  const [dayPrints, binPrints] = await Promise.all([Promise.all(days.map(print)),
    Promise.all(bin.map((entry) => (entry.day ? print(entry.day) : null)))]);
  days.forEach((record, k) => {
    const ms = times(record);
    state.days[record.date] = { print: dayPrints[k], hidden: record.date in hiddenAt, count: ms.length, first: ms[0],
      last: ms.at(-1), address: address(record) ?? null, sources: record.sources ?? null };
  });
  bin.forEach((entry, k) => {
    state.bin.push({ date: entry.date, binned: entry.binned, print: binPrints[k],
      digest: entry.digest ? { count: entry.digest.count, ids: entry.digest.places.id } : null });
  });
  for (const d of digests) state.digests[d.date] = { count: d.count, first: d.first, last: d.last, metres: d.metres, ids: d.places.id };
  for (const block of places) {
    block.region.forEach((region, k) => {
      // A place's key as the block keeps it (its addresses shortened against its region).
      if (region !== null && region !== undefined) state.places[block.block * 1024 + k] = [region, block.road[k], block.lot[k]].join('|');
    });
  }
  return state;
}
