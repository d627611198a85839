// The cells of spots (spotsOf) as the store keeps them. Every write of days adds parts: the
// sections it wrote, a record per tile, numbered by a counter of the writes (SPOTS, keyed by tile
// and part), and nothing is read to write them. Where a write holds little in a block of
// BLOCK_TILES by BLOCK_TILES tiles (as a trip across the city does), that block's sections make one
// record; where it holds much (a home, a way taken every day), each tile's make one. The 'spots'
// fact tells, for each date whose record among the days has its cells, the part they are in
// (`parts`, by the day's number from `first`): a section whose part is not its date's is left over
// from a record since replaced or gone, and counts for nothing. A day in the bin keeps its cells
// (the reading leaves out hidden dates); emptying the bin forgets them.
const SPOT_FACT = 'spots';
const TILE_RECORD_BYTES = 16384;  // a block's sections of one write past this go into records by tile
const TURN_MS = 30;               // the longest run of making records before the page gets a turn

// The part a date's cells are in (0: none), by the date or its day number.
function partOf(fact, date) {
  const k = (typeof date === 'number' ? date : dayNumber(date)) - fact.first;
  return k >= 0 && k < fact.parts.length ? fact.parts[k] : 0;
}

// The spot book of a write transaction: put(date, cells) makes the cells of the date's record
// these (spotsOf; null: none). What is put is written once the transaction's work has gone quiet:
// the fact is read, and a request made since a put is answered with no put after it (a transaction
// puts days one after another, each as a read before it answers). The records are made in turns
// (stepInTurns), and what is put meanwhile waits for them to be written.
function spotBook(tx) {
  const waiting = new Map();   // date -> its cells, or null
  let fact = null;
  let asked = 0;               // puts since the fact was last asked for
  let making = false;          // records in the making
  const ask = () => {
    const seen = asked;
    const read = tx.objectStore(FACTS).get(SPOT_FACT);
    read.onsuccess = () => {
      fact ??= read.result ?? { name: SPOT_FACT, next: 1, first: 0, parts: new Uint32Array(0) };
      if (asked !== seen) return ask();
      if (making) return;
      asked = 0;
      const [entries, dates] = [[...waiting].filter(([, cells]) => cells), [...waiting.keys()]];
      waiting.clear();
      const records = [];
      making = true;
      stepInTurns(tx, makingRecords(entries, records), () => {
        writeParts(tx, fact, records, dates, new Set(entries.map(([date]) => date)));
        making = false;
        if (waiting.size) ask();
      });
    };
  };
  return {
    put(date, cells) {
      waiting.set(date, cells ?? null);
      if (asked++ === 0) ask();
    },
  };
}

// Takes the steps of `steps` TURN_MS at a time, then done(). Between turns the page gets its turn
// while a request keeps the transaction open (it ends when none is left).
function stepInTurns(tx, steps, done) {
  const since = performance.now();
  while (!steps.next().done) {
    if (performance.now() - since < TURN_MS) continue;
    tx.objectStore(FACTS).count().onsuccess = () => stepInTurns(tx, steps, done);
    return;
  }
  done();
}

// Records made ready (makingRecords) written as the next part, a few at a time (inTurns: putting a
// value costs the page as much as copying it), and each of these dates' part in the fact: that
// part where it has cells in them (`celled`), none where it has none.
function writeParts(tx, fact, records, dates, celled) {
  const part = fact.next++;
  inTurns(tx, FACTS, records.length, (k) => tx.objectStore(SPOTS).put({ ...records[k], part }), (k) => 50 + records[k].bytes.length / 64);
  const days = [...celled].map(dayNumber);
  if (days.length) {
    const [low, high] = [days.reduce((a, b) => Math.min(a, b)), days.reduce((a, b) => Math.max(a, b))];
    if (!fact.parts.length) fact.first = low;
    const [first, last] = [Math.min(fact.first, low), Math.max(fact.first + fact.parts.length - 1, high)];
    if (first !== fact.first || last - first + 1 !== fact.parts.length) {
      const parts = new Uint32Array(last - first + 1);
      parts.set(fact.parts, fact.first - first);
      Object.assign(fact, { first, parts });
    }
  }
  for (const date of dates) {
    const k = dayNumber(date) - fact.first;
    if (k >= 0 && k < fact.parts.length) fact.parts[k] = celled.has(date) ? part : 0;
  }
  tx.objectStore(FACTS).put(fact);
}

// The records of days' cells ([date, cells]): a block's sections in one record, or, where they
// pass TILE_RECORD_BYTES, a tile's in one; each { tile (its key), first, bytes }: its sections one
// after another, each after its date (as its day's number, dayNumber, after the one before, the
// first after `first`, zigzagged), which square it is (0: the record's own; 1 + k: the k-th tile of
// the record's block) and its length. Made step by step into `records`: it yields after each day
// grouped and each record made.
function* makingRecords(given, records) {
  const entries = given.map(([date, cells]) => [dayNumber(date), cells]);
  const blocks = new Map();  // block -> { size, items: [entry, section, entry, section, …] }
  for (const [e, [, { tiles, ends }]] of entries.entries()) {
    for (let k = 0; k < tiles.length; k++) {
      const block = tiles[k] < 0 ? tiles[k] : blockOf(tiles[k]);
      let held = blocks.get(block);
      if (!held) blocks.set(block, held = { size: 0, items: [] });
      held.items.push(e, k);
      held.size += ends[k] - (k ? ends[k - 1] : 0);
    }
    yield;
  }
  for (const [block, { size, items }] of blocks) {
    if (size <= TILE_RECORD_BYTES) {
      records.push(spotRecord(block, entries, items));
      yield;
      continue;
    }
    const byTile = new Map();  // (a block's own sections stay under its key)
    for (let i = 0; i < items.length; i += 2) {
      const tile = entries[items[i]][1].tiles[items[i + 1]];
      if (!byTile.has(tile)) byTile.set(tile, []);
      byTile.get(tile).push(items[i], items[i + 1]);
    }
    for (const [tile, list] of byTile) {
      records.push(spotRecord(tile, entries, list));
      yield;
    }
  }
}

function spotRecord(key, entries, items) {
  const first = entries[items[0]][0];
  let day = first;
  const w = byteWriter(1024);
  for (let j = 0; j < items.length; j += 2) {
    const [number, { tiles, ends, bytes }] = entries[items[j]];
    const k = items[j + 1];
    const tile = tiles[k];
    const section = bytes.subarray(k ? ends[k - 1] : 0, ends[k]);
    room(w, 17 + section.length);  // (a head is at most 17 bytes)
    putNumber(w, number >= day ? 2 * (number - day) : 2 * (day - number) - 1);
    day = number;
    w.bytes[w.at++] = tile === key ? 0 : 1 + ((Math.floor(tile / TILE_ROW) % BLOCK_TILES) * BLOCK_TILES + (tile % TILE_ROW) % BLOCK_TILES);
    putNumber(w, section.length);
    w.bytes.set(section, w.at);
    w.at += section.length;
  }
  return { tile: key, first, bytes: w.bytes.slice(0, w.at) };
}

// The key of the k-th tile of a block (by its key).
function tileInBlock(block, k) {
  const number = -1 - block;
  return (Math.floor(number / TILE_ROW) * BLOCK_TILES + Math.floor(k / BLOCK_TILES)) * TILE_ROW
    + (number % TILE_ROW) * BLOCK_TILES + k % BLOCK_TILES;
}

// The records of these tiles and blocks (by their keys), the 'spots' fact and the dates in the
// bin, in one read; the records are handed to took(records) as they arrive, a key at a time.
async function readSpotRecords(keys, took) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([SPOTS, FACTS, HIDDEN], 'readonly');
    const hidden = tx.objectStore(HIDDEN).getAllKeys();
    const fact = tx.objectStore(FACTS).get(SPOT_FACT);
    for (const key of keys) {
      const read = tx.objectStore(SPOTS).getAll(IDBKeyRange.bound([key], [key, []]));
      read.onsuccess = () => took(read.result);
    }
    tx.oncomplete = () => resolve({ hidden: new Set(hidden.result), fact: fact.result ?? { first: 0, parts: new Uint32Array(0) } });
    tx.onabort = () => reject(tx.error);
  });
}

// The dates whose records have their cells.
async function spottedDates() {
  const fact = await readStore((facts) => facts.get(SPOT_FACT), FACTS);
  const dates = [];
  fact?.parts.forEach((part, k) => part && dates.push(dateOf(fact.first + k)));
  return dates;
}

// Cells for records stored before cells were kept (draftCells), drafted while the bin was as it
// was at `epoch`: nothing is written once it has been emptied since (a record drafted may be
// gone), and a date whose record has cells by now (an import since wrote its own) keeps them (its
// sections here count for nothing). Where a draft's stays were goes into the 'stays' fact, which
// speaks for the digests made before stays were placed (a digest made since knows). The records
// are made ready before the transaction, a few at a time, so that the page keeps answering.
async function saveCells(drafts, epoch) {
  const records = [];
  const steps = makingRecords(drafts.map((draft) => [draft.date, draft.spots]), records);
  for (let since = performance.now(); !steps.next().done;) {
    if (performance.now() - since < TURN_MS) continue;
    await nextTask();
    since = performance.now();
  }
  return transact([SPOTS, FACTS], (tx) => {
    const places = tx.objectStore(FACTS).get('places');
    const stays = tx.objectStore(FACTS).get(STAYS_FACT);
    const spots = tx.objectStore(FACTS).get(SPOT_FACT);
    spots.onsuccess = () => {
      if ((places.result?.epoch ?? 0) !== epoch) return;
      const fact = spots.result ?? { name: SPOT_FACT, next: 1, first: 0, parts: new Uint32Array(0) };
      const fresh = drafts.filter((draft) => !partOf(fact, draft.date));
      writeParts(tx, fact, records, fresh.map((draft) => draft.date), new Set(fresh.map((draft) => draft.date)));
      const placed = fresh.filter((draft) => draft.centres);
      if (placed.length) tx.objectStore(FACTS).put(stayFact(stays.result, placed));
    };
  }, CHANGE.INDEXED);
}

// The 'stays' fact: where the stays of each day were ({ date, centres }, as stayCentres gives
// them), by the day's number from `first`: how many stays (`counts`), and their centres one day
// after another.
const STAYS_FACT = 'stays';

function stayFact(fact, drafts) {
  const days = stayCentresOf(fact);
  for (const { date, centres } of drafts) days.set(dayNumber(date), centres);
  const numbers = [...days.keys()].sort((a, b) => a - b);
  const first = numbers[0];
  const counts = new Uint8Array(numbers.at(-1) - first + 1);
  const centres = new Float64Array(numbers.reduce((sum, n) => sum + days.get(n).length, 0));
  let at = 0;
  for (const n of numbers) {
    counts[n - first] = days.get(n).length / 2;
    centres.set(days.get(n), at);
    at += days.get(n).length;
  }
  return { name: STAYS_FACT, first, counts, centres };
}

// The centres of each day's stays in the 'stays' fact, by the day's number.
function stayCentresOf(fact) {
  const days = new Map();
  if (!fact) return days;
  let at = 0;
  fact.counts.forEach((count, k) => {
    if (count) days.set(fact.first + k, fact.centres.subarray(at, at + 2 * count));
    at += 2 * count;
  });
  return days;
}
