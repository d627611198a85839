// Places are stored once for all days, numbered in order and kept in blocks of PLACE_BLOCK; a
// digest names them by number. Numbering happens inside the transaction that writes the digest.
function putDigest(tx, places, draft, then) {
  places.number([draft.places], ([ids]) => {
    putNumbered(tx, places, draft, ids);
    then();
  });
}

function putNumbered(tx, places, draft, ids) {
  const digest = finishDigest(draft, ids);
  places.digests.push(digest);
  tx.objectStore(DIGESTS).put(digest);
  tx.objectStore(OUTLINES).put(draft.outline);
  if (draft.spots) places.spots.put(draft.date, draft.spots);  // the index builder writes its drafts' cells apart
}

// Numbers places in a write transaction. Write transactions over the places run one after
// another, whichever tab makes them, and each first reads the places' fact: where another tab
// numbered places since, their blocks are read; where places were taken away (the epoch moved
// on), all are. The page knows a place's number by its address's number in the page's address
// book (which keeps every address the page has met, numbered or not, so that a draft's numbers
// in it hold whatever happens to the places). New places take the next numbers, their blocks
// written with them; this page keeps them once the transaction completes (keep answers them by
// number). A new number is known at once: write transactions over the places run one at a time,
// and where one fails, its numbers are taken back.
function placeNumbers(tx, ready) {
  const known = store.places;
  const added = [];             // the addresses numbered in this transaction
  const records = new Map();    // number -> the place, in this transaction
  const blocks = new Map();     // block -> its record as this transaction leaves it
  let count = 0;
  tx.addEventListener('abort', () => {
    for (const address of added) known.ids[address] = -1;
  });
  const fact = tx.objectStore(FACTS).get('places');
  fact.onsuccess = () => {
    const { epoch = 0, count: stored = 0 } = fact.result || {};
    count = stored;
    if (epoch === known.epoch && stored === known.count) return ready();
    const from = epoch === known.epoch ? Math.floor(known.count / PLACE_BLOCK) : 0;
    const read = tx.objectStore(PLACES).getAll(IDBKeyRange.lowerBound(from));
    read.onsuccess = () => {
      if (from === 0) {
        known.ids.fill(-1);
        known.blocks = new Map();
      }
      for (const block of read.result) learnBlock(known, block);
      Object.assign(known, { epoch, count: stored });
      ready();
    };
  };
  const blockFor = (id) => {
    const number = Math.floor(id / PLACE_BLOCK);
    if (!blocks.has(number)) {
      const kept = known.blocks.get(number);
      blocks.set(number, kept ? copyBlock(kept) : { block: number, region: [], road: [], lot: [], text: [] });
    }
    return blocks.get(number);
  };
  return {
    digests: [],
    // then(ids) hears the numbers of each list's places (a draft's places), in order.
    number(lists, then) {
      const touched = new Set();
      const numbered = lists.map((list) => {
        const { book } = known;
        const addresses = list.address ?? Int32Array.from(list.region, (region, k) => addressNumber(book, region, list.road[k], list.lot[k]));
        const idOf = placeIds(known);  // (none is added to the book below)
        const ids = new Uint32Array(list.length);
        for (let k = 0; k < list.length; k++) {
          const address = addresses[k];
          if (idOf[address] >= 0) {
            ids[k] = idOf[address];
            continue;
          }
          const id = count++;
          const record = placeRecord({ region: book.region[address], road: book.road[address], lot: book.lot[address] });
          const block = blockFor(id);
          putPlace(block, id % PLACE_BLOCK, record);
          idOf[address] = id;
          added.push(address);
          record.id = id;
          records.set(id, record);
          touched.add(block);
          ids[k] = id;
        }
        return ids;
      });
      if (touched.size) {
        for (const block of touched) tx.objectStore(PLACES).put(block);
        tx.objectStore(FACTS).put({ name: 'places', epoch: known.epoch, count });
      }
      then(numbered);
    },
    keep() {
      // The numbers are known already (see above): only the blocks this transaction wrote are learnt.
      for (const block of blocks.values()) known.blocks.set(block.block, block);
      known.count = Math.max(known.count, count);
      return records;
    },
  };
}

// The place numbers by the page's addresses (-1 where none is known), grown with the book to hold
// every address in it.
function placeIds(known) {
  if (known.ids.length < known.book.lot.length) {
    const grown = new Int32Array(Math.max(2 * known.ids.length, known.book.lot.length, 256)).fill(-1);
    grown.set(known.ids);
    known.ids = grown;
  }
  return known.ids;
}

const PLACE_FIELDS = ['region', 'road', 'lot', 'text'];

// A place as a block keeps it: its road-name and lot-number addresses by what they share with
// its region (mostly the city and district), written as that length in one character and then
// the rest; its search text only where it differs from the addresses as they are.
function putPlace(block, k, { region, road, lot, text }) {
  const shared = (address) => {
    let n = 0;
    while (n < region.length && n < address.length && region[n] === address[n]) n++;
    return String.fromCharCode(n) + address.slice(n);
  };
  block.region[k] = region;
  block.road[k] = shared(road);
  block.lot[k] = shared(lot);
  block.text[k] = text === textOf(region, road, lot) ? null : text;
}

function placeAt(block, k) {
  const region = block.region[k];
  const whole = (kept) => region.slice(0, kept.charCodeAt(0)) + kept.slice(1);
  const [road, lot] = [whole(block.road[k]), whole(block.lot[k])];
  return { region, road, lot, text: block.text[k] ?? textOf(region, road, lot) };
}

function copyBlock(block) {
  return Object.fromEntries([['block', block.block], ...PLACE_FIELDS.map((field) => [field, block[field].slice()])]);
}

// A block's places join the numbers known; a place taken away leaves a hole (a null region).
function learnBlock(known, block) {
  known.blocks.set(block.block, block);
  block.region.forEach((region, k) => {
    if (region === null || region === undefined) return;
    const { road, lot } = placeAt(block, k);
    const address = addressNumber(known.book, region, road, lot);
    placeIds(known)[address] = block.block * PLACE_BLOCK + k;
  });
}

// Every place of the blocks by number, as searching reads them.
function placesOf(blocks) {
  const places = [];
  for (const block of blocks) {
    block.region.forEach((region, k) => {
      if (region === null || region === undefined) return;
      const id = block.block * PLACE_BLOCK + k;
      places[id] = { id, ...placeAt(block, k) };
    });
  }
  return places;
}

// Places that no digest names any more are taken out of their blocks (a hole, a null region, keeps
// the others' numbers), and the places' epoch moves on, so every tab reads their numbers again.
// Emptying the bin does this, in its own transaction.
function forgetPlaces(tx) {
  const digests = tx.objectStore(DIGESTS).getAll();
  const blocks = tx.objectStore(PLACES).getAll();
  const fact = tx.objectStore(FACTS).get('places');
  fact.onsuccess = () => {
    const named = new Set();
    for (const digest of digests.result) for (const id of digest.places.id) named.add(id);
    for (const block of blocks.result) {
      let changed = false;
      block.region.forEach((region, k) => {
        if (region === null || named.has(block.block * PLACE_BLOCK + k)) return;
        for (const field of PLACE_FIELDS) block[field][k] = field === 'region' ? null : '';
        changed = true;
      });
      if (changed) tx.objectStore(PLACES).put(block);
    }
    const { epoch = 0, count = 0 } = fact.result || {};
    tx.objectStore(FACTS).put({ name: 'places', epoch: epoch + 1, count });
  };
}
