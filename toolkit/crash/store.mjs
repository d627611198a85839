// The page's database as it lies on disk, read inside the page with IndexedDB itself
// (storeRecords): each record's fingerprint and what the checks need of it, never through the
// page's own code, so that a fault of the page cannot hide one of the store.
import { lookInStore } from '../day-store.mjs';

const STORES = ['days', 'digests', 'outlines', 'places', 'bin', 'hidden', 'facts', 'staged', 'spots'];

export function storeState(page) {
  return lookInStore(page, { stores: STORES }, stateOf);
}

// Whether the page is done with what it does on opening: every listed day has its digest, every
// record among the days its cells of spots (where the store has them, since its fourth version),
// and nothing an import staged is left.
export async function storeSettled(page) {
  // The part of each date's cells from its day's number on, as a plain list (it crosses to the test).
  const spots = await lookInStore(page, { stores: ['facts'] }, (read) => {
    if (!(read?.version >= 4)) return null;
    const fact = read.records.facts.find((f) => f.name === 'spots');
    return { first: fact?.first ?? 0, parts: Array.from(fact?.parts ?? []) };
  });
  return lookInStore(page, { stores: ['days', 'hidden', 'digests', 'staged'], keys: true }, (read, cells) => {
    if (!read) return true;
    const { days, hidden, digests, staged } = read.records;
    const [out, indexed] = [new Set(hidden), new Set(digests)];
    const celled = (date) => !cells || cells.parts[Date.parse(date + 'T00:00:00Z') / 86400000 - cells.first] > 0;
    return days.every((date) => (out.has(date) || indexed.has(date)) && celled(date)) && !staged.length;
  }, spots);
}

// Runs in the page, on what storeRecords read of STORES.
async function stateOf(read) {
  const empty = { days: {}, bin: [], digests: {}, outlines: [], places: {}, facts: [], staged: 0, hidden: {}, spotted: {}, spots: [] };
  if (!read) return empty;
  const { days, digests, outlines, places, bin, hidden, facts, staged, spots } = read.records;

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

  // The cells of spots: the part each date's cells are in (the 'spots' fact), and the dates and
  // part of each record's sections (each after its day's number, zigzagged from the one before, a
  // byte and its length, in sevens of bits).
  const sectionDays = ({ tile, first, bytes }) => {
    const found = [];
    let [at, number] = [0, first];
    const next = () => {
      let [value, scale] = [0, 1];
      for (;;) {
        if (at >= bytes.length) throw new Error(`the cells of spots of tile ${tile} end inside a number`);
        const byte = bytes[at++];
        value += (byte & 127) * scale;
        if (byte < 128) return value;
        scale *= 128;
      }
    };
    while (at < bytes.length) {
      const step = next();
      number += step % 2 ? -(step + 1) / 2 : step / 2;
      at += 1;  // the square
      const length = next();  // read first: `at += next()` would add it to where `at` stood before
      at += length;
      found.push(number);
    }
    return found;
  };
  const fact = facts.find((f) => f.name === 'spots');
  const day = (number) => new Date(number * 86400000).toISOString().slice(0, 10);
  const spotted = fact ? Object.fromEntries([...fact.parts].map((part, k) => [day(fact.first + k), part]).filter(([, part]) => part)) : {};
  const state = { days: {}, bin: [], digests: {}, outlines: outlines.map((o) => o.date), places: {}, facts: facts.map((f) => f.name),
    staged: staged.length, hidden: hiddenAt, spotted, spots: spots.map((r) => ({ part: r.part, dates: sectionDays(r).map(day) })) };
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
