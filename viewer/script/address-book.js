/* ---- the address book ---- */

// A book numbers addresses ({ region, road, lot }), each once, in the order they are first met.
// An address is found from its three texts as they are, in a table of its own: each slot holds a
// number (plus one; 0 is empty) beside its address's hash, so that a look-up compares texts only
// where the hashes agree. A Map did the same at a third more cost: a key built and hashed for
// every change of address, or a look-up by the lot alone, each reading the entries it passed.
// `seen` and `row` serve drafting one day's places at a time (namedDraft): for the addresses met
// in the day marked `day`, the row of each among that day's places.
function addressBook() {
  return { slots: new Int32Array(1024), hashes: new Int32Array(1024), region: [], road: [], lot: [],
    seen: new Int32Array(512), row: new Int32Array(512), day: 0 };
}

function addressNumber(book, region, road, lot) {
  const hash = addressHash(region, road, lot);
  const mask = book.slots.length - 1;
  let at = hash & mask;
  for (let slot = book.slots[at]; slot; slot = book.slots[at = (at + 1) & mask]) {
    const number = slot - 1;
    if (book.hashes[at] === hash && book.lot[number] === lot && book.road[number] === road && book.region[number] === region) return number;
  }
  const number = book.lot.push(lot) - 1;
  book.region.push(region);
  book.road.push(road);
  book.slots[at] = number + 1;
  book.hashes[at] = hash;
  if (2 * book.lot.length > book.slots.length) growBook(book);
  return number;
}

function addressHash(region, road, lot) {
  return textHash(region, textHash(road, textHash(lot, 0x811c9dc5)));
}

// FNV-1a over a text's UTF-16 code units, after `hash`.
function textHash(text, hash) {
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  return hash;
}

// Four times the slots (each growth moves every entry: so they move less often), no more than half
// of them filled; and room in `seen` and `row` for every number.
function growBook(book) {
  const [slots, hashes] = [book.slots, book.hashes];
  book.slots = new Int32Array(4 * slots.length);
  book.hashes = new Int32Array(4 * slots.length);
  const mask = book.slots.length - 1;
  for (let k = 0; k < slots.length; k++) {
    if (!slots[k]) continue;
    let at = hashes[k] & mask;
    while (book.slots[at]) at = (at + 1) & mask;
    book.slots[at] = slots[k];
    book.hashes[at] = hashes[k];
  }
  for (const name of ['seen', 'row']) {
    const grown = new Int32Array(book.slots.length / 2);
    grown.set(book[name]);
    book[name] = grown;
  }
}
