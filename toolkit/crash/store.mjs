// The page's database as it lies on disk, read inside the page with IndexedDB itself (pass
// storeState to page.evaluate): each record's fingerprint and what the checks need of it, never
// through the page's own code, so that a fault of the page cannot hide one of the store.
export async function storeState() {
  const empty = { days: {}, bin: [], digests: {}, outlines: [], places: {}, facts: [], staged: 0, hidden: {}, spotted: {}, spots: [] };
  // Opening a database that is not there would make one, which the page would then find.
  if (!(await indexedDB.databases()).some((d) => d.name === 'wayloom')) return empty;
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open('wayloom');
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const names = [...db.objectStoreNames];
  const all = (name) => new Promise((done, fail) => {
    if (!names.includes(name)) return done([]);
    const request = db.transaction(name).objectStore(name).getAll();
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error);
  });
  const [days, digests, outlines, places, bin, hidden, facts, staged, spots] = await Promise.all(
    ['days', 'digests', 'outlines', 'places', 'bin', 'hidden', 'facts', 'staged', 'spots'].map(all));
  db.close();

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
  const sectionDays = ({ first, bytes }) => {
    const days = [];
    let [at, number] = [0, first];
    const next = () => {
      let [value, scale] = [0, 1];
      for (;;) {
        const byte = bytes[at++];
        value += (byte & 127) * scale;
        if (byte < 128) return value;
        scale *= 128;
      }
    };
    while (at < bytes.length) {
      const step = next();
      number += step % 2 ? -(step + 1) / 2 : step / 2;
      at += 1;
      at += next();
      days.push(number);
    }
    return days;
  };
  const fact = facts.find((f) => f.name === 'spots');
  const day = (number) => new Date(number * 86400000).toISOString().slice(0, 10);
  const spotted = fact ? Object.fromEntries([...fact.parts].map((part, k) => [day(fact.first + k), part]).filter(([, part]) => part)) : {};
  const state = { days: {}, bin: [], digests: {}, outlines: outlines.map((o) => o.date), places: {}, facts: facts.map((f) => f.name),
    staged: staged.length, hidden: hiddenAt, spotted, spots: spots.map((r) => ({ part: r.part, dates: sectionDays(r).map(day) })) };
  for (const record of days) {
    const ms = times(record);
    state.days[record.date] = { print: await print(record), hidden: record.date in hiddenAt, count: ms.length, first: ms[0],
      last: ms.at(-1), address: address(record) ?? null, sources: record.sources ?? null };
  }
  for (const entry of bin) {
    state.bin.push({ date: entry.date, binned: entry.binned, print: entry.day ? await print(entry.day) : null,
      digest: entry.digest ? { count: entry.digest.count, ids: entry.digest.places.id } : null });
  }
  for (const d of digests) state.digests[d.date] = { count: d.count, first: d.first, last: d.last, metres: d.metres, ids: d.places.id };
  for (const block of places) {
    block.region.forEach((region, k) => {
      // A place's key as the block keeps it (its addresses shortened against its region).
      if (region !== null && region !== undefined) state.places[block.block * 1024 + k] = [region, block.road[k], block.lot[k]].join('|');
    });
  }
  return state;
}

// Whether the page is done with what it does on opening: every listed day has its digest, every
// record among the days its cells of spots, and nothing an import staged is left (in the page,
// as storeState).
export async function storeSettled() {
  if (!(await indexedDB.databases()).some((d) => d.name === 'wayloom')) return true;
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open('wayloom');
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const names = ['days', 'hidden', 'digests', 'staged'].filter((name) => db.objectStoreNames.contains(name));
  // Where the store has cells of spots (since its fourth version), every record has its part.
  const spotted = db.objectStoreNames.contains('spots');
  const tx = db.transaction(spotted ? [...names, 'facts'] : names);
  const keys = names.map((name) => tx.objectStore(name).getAllKeys());
  const fact = spotted ? tx.objectStore('facts').get('spots') : null;
  await new Promise((done, fail) => { tx.oncomplete = done; tx.onabort = () => fail(tx.error); });
  db.close();
  const [days, hidden = [], digests = [], staged = []] = names.map((name, k) => keys[k].result);
  const [out, indexed] = [new Set(hidden), new Set(digests)];
  const { first = 0, parts } = fact?.result ?? {};
  const celled = (date) => !spotted || parts?.[Date.parse(date + 'T00:00:00Z') / 86400000 - first] > 0;
  return days.every((date) => (out.has(date) || indexed.has(date)) && celled(date)) && !staged.length;
}
