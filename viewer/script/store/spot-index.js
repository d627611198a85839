// The cells of spots (spotsOf) as the store keeps them: a record per tile and month (SPOTS) holds
// the sections of that month's days in that tile, side by side in one buffer (`words`, each date's
// ending at `ends`), so that the days at a spot come from a few reads whatever the days hold; and
// beside each record among the days, the tiles it has cells in (SPOTTED), so that its cells leave
// with it. A day in the bin keeps its cells (the reading leaves out hidden dates); they go when its
// record goes. Written in the transaction that writes the day, through its spot book.

// The spot book of a write transaction: put(date, spots) makes the cells of the date's record
// these (null: none), in place of any it had. The records it touches are read once and written
// once the transaction's work has gone quiet (no put waiting for a read): a transaction writes
// days one after another, and a month's record written again after each of its days would cost
// the square of its size.
function spotBook(tx) {
  const held = new Map();      // 'tile month' -> { tile, month, sections: Map(date -> words) | null, waiting: [] }
  const changed = new Set();
  const busy = new Map();      // date -> the puts waiting for one of that date under way
  let working = 0;
  const hold = (tile, month, then) => {
    const id = tile + ' ' + month;
    let record = held.get(id);
    if (!record) {
      record = { tile, month, sections: null, waiting: [] };
      held.set(id, record);
      const read = tx.objectStore(SPOTS).get([tile, month]);
      read.onsuccess = () => {
        record.sections = sectionsOf(read.result);
        for (const waiting of record.waiting.splice(0)) waiting();
      };
    }
    if (record.sections) then(record);
    else record.waiting.push(() => then(record));
  };
  const holdAll = (tiles, month, then) => {
    let left = tiles.length;
    if (!left) return then([]);
    const records = [];
    for (const tile of tiles) {
      hold(tile, month, (record) => {
        records.push(record);
        if (--left === 0) then(records);
      });
    }
  };
  const flush = () => {
    for (const record of changed) {
      if (record.sections.size) tx.objectStore(SPOTS).put(spotRecord(record));
      else tx.objectStore(SPOTS).delete([record.tile, record.month]);
    }
    changed.clear();
  };
  const done = (date) => {
    const next = busy.get(date).shift();
    if (next) return next();
    busy.delete(date);
    if (--working > 0) return;
    tx.objectStore(SPOTTED).count().onsuccess = () => working === 0 && flush();
  };
  const put = (date, spots) => {
    const month = date.slice(0, 7);
    const was = tx.objectStore(SPOTTED).get(date);
    was.onsuccess = () => {
      const before = was.result ? Array.from(was.result.tiles) : [];
      const after = spots ? spots.map((s) => s.tile) : [];
      holdAll([...new Set([...before, ...after])], month, (records) => {
        const byTile = new Map(records.map((record) => [record.tile, record]));
        for (const tile of before) byTile.get(tile).sections.delete(date);
        for (const { tile, section } of spots ?? []) byTile.get(tile).sections.set(date, section);
        for (const record of records) changed.add(record);
        if (spots) tx.objectStore(SPOTTED).put({ date, tiles: Float64Array.from(after) });
        else if (was.result) tx.objectStore(SPOTTED).delete(date);
        done(date);
      });
    };
  };
  return {
    put(date, spots) {
      // One date's puts go one after another: each reads what the one before left.
      if (busy.has(date)) return busy.get(date).push(() => put(date, spots));
      busy.set(date, []);
      working++;
      put(date, spots);
    },
  };
}

// A stored record's sections by date, as views of its words (none where there is no record).
function sectionsOf(record) {
  const sections = new Map();
  if (!record) return sections;
  record.dates.forEach((date, k) => sections.set(date, record.words.subarray(k ? record.ends[k - 1] : 0, record.ends[k])));
  return sections;
}

function spotRecord({ tile, month, sections }) {
  const dates = [...sections.keys()].sort();
  const ends = new Uint32Array(dates.length);
  let length = 0;
  dates.forEach((date, k) => { ends[k] = length += sections.get(date).length; });
  const words = new Uint32Array(length);
  dates.forEach((date, k) => words.set(sections.get(date), k ? ends[k - 1] : 0));
  return { tile, month, dates, ends, words };
}

// The records of these tiles, every month, and the dates in the bin, in one read; each tile's
// records are handed to took(records) as they arrive (one task each).
async function readSpotTiles(tiles, took) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([SPOTS, HIDDEN], 'readonly');
    const hidden = tx.objectStore(HIDDEN).getAllKeys();
    for (const tile of tiles) {
      const read = tx.objectStore(SPOTS).getAll(IDBKeyRange.bound([tile], [tile, []]));
      read.onsuccess = () => took(read.result);
    }
    tx.oncomplete = () => resolve(new Set(hidden.result));
    tx.onabort = () => reject(tx.error);
  });
}

// Cells for records stored before cells were kept (draftCells), each written only while its
// record is among the days and has none (an import since wrote its own); the digest of its day
// learns where its stays were, where it does not know.
function saveCells(drafts) {
  return transact([DAYS, DIGESTS, SPOTS, SPOTTED], (tx, result) => {
    Object.assign(result, { digests: [], places: new Map() });
    const book = spotBook(tx);
    for (const draft of drafts) {
      const day = tx.objectStore(DAYS).getKey(draft.date);
      const spotted = tx.objectStore(SPOTTED).getKey(draft.date);
      const digest = tx.objectStore(DIGESTS).get(draft.date);
      digest.onsuccess = () => {
        if (day.result === undefined || spotted.result !== undefined) return;
        book.put(draft.date, draft.spots);
        const stays = digest.result?.stays;
        if (!stays || stays.lat || 2 * stays.place.length !== draft.centres.length) return;
        const placed = { ...digest.result, stays: { ...stays, lat: draft.centres.filter((_, k) => k % 2 === 0),
          lon: draft.centres.filter((_, k) => k % 2 === 1) } };
        tx.objectStore(DIGESTS).put(placed);
        result.digests.push(placed);
      };
    }
  }, CHANGE.INDEXED);
}
