/* ---- the day store ---- */

// The store's shape, named here alone. Version 1 held the days. Version 2 keeps beside each
// day its digest and outline; the places the digests name, numbered in order and kept in
// blocks of PLACE_BLOCK (one record per block, so that thousands of places are read and
// written as a few records); the bin of deleted days (keyed by date and the moment of
// deleting); the dates whose record among the days lies in the bin (hidden); and facts about
// the store itself (how many places are numbered, and their epoch). Version 3 adds the points
// an import from elsewhere has read but not yet written as days (staged, by import, date and
// part), so that a file of any size is read in bounded memory; no stored day changes until the
// whole file is read. Version 4 adds the cells of spots of each record among the days, by tile and
// write (spots: see spotBook), and the places their owner named (named).
const DB_NAME = 'wayloom';
const DB_VERSION = 4;
const DAYS = 'days';
const DIGESTS = 'digests';
const OUTLINES = 'outlines';
const PLACES = 'places';
const BIN = 'bin';
const HIDDEN = 'hidden';
const FACTS = 'facts';
const STAGED = 'staged';
const SPOTS = 'spots';
const NAMED = 'named';
const EVERY_STORE = [DAYS, DIGESTS, OUTLINES, PLACES, BIN, HIDDEN, FACTS, SPOTS];
const PLACE_BLOCK = 1024;
const STORE_NEWER = '이 기록은 더 새로운 Wayloom에서 저장되었습니다. 최신 Wayloom으로 열어 주세요.';
const STORE_TAKEN = '다른 탭에서 Wayloom이 새로 열렸습니다. 이 탭을 새로 고쳐 주세요.';
const STORE_HELD = '다른 탭의 Wayloom을 닫아 주세요.';
const UNREADABLE = '저장된 기록을 읽을 수 없습니다.';

// After every change the store announces CHANGED, once, with what changed: its detail's `kind`
// (one of CHANGE), and what the change gives: the dates it touched, the digests it wrote and the
// places it numbered. Every part that shows stored days listens for it. A change made in another
// tab of this page is heard here as ELSEWHERE: what this tab read may be out of date.
const CHANGED = 'store-changed';
const CHANGE = {
  WRITTEN: 'written',      // days put (an import): { digests, places }
  BINNED: 'binned',        // days moved into the bin: { moved } (their dates)
  RESTORED: 'restored',    // days back from the bin: { digests, places }
  EMPTIED: 'emptied',      // the bin emptied for good
  INDEXED: 'indexed',      // digests or cells made for days stored without them: { digests, places }
  NAMED: 'named',          // named places added, renamed or taken away
  ELSEWHERE: 'elsewhere',  // another tab changed the store
};

const store = {
  opening: null,   // the one opening of the database for the page's life
  held: 0,         // the saying that another tab holds up the upgrade (see say)
  // Tabs of this page hear of each other's changes here; none is sent for the index's own work.
  others: new BroadcastChannel('wayloom-store'),
  // The places as this page last read them: their numbers by the number of their address in the
  // page's address book (-1 for an address no place has), and the blocks, as they stand at that
  // epoch and count of places.
  places: { epoch: -1, count: 0, book: addressBook(), ids: new Int32Array(0), blocks: new Map() },
};

// A failed opening stays failed until reload. An upgrade held up by another tab's connection
// says so, and goes on by itself once that tab lets go.
function openDatabase() {
  if (!store.opening) {
    store.opening = new Promise((resolve, reject) => {
      const request = indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = (event) => upgrade(request.result, event.oldVersion);
      request.onblocked = () => { store.held = say(STORE_HELD); };
      request.onsuccess = () => {
        const db = request.result;
        db.onversionchange = () => letGo(db);
        if (store.held && store.held === statusLine.said) say('');
        resolve(db);
      };
      request.onerror = () => reject(request.error.name === 'VersionError' ? new Error(STORE_NEWER) : request.error);
    });
  }
  return store.opening;
}

// Steps a store of any older version up to this one; no step takes away what an older one made.
function upgrade(db, from) {
  if (from < 1) db.createObjectStore(DAYS, { keyPath: 'date' });
  if (from < 2) {
    db.createObjectStore(DIGESTS, { keyPath: 'date' });
    db.createObjectStore(OUTLINES, { keyPath: 'date' });
    db.createObjectStore(PLACES, { keyPath: 'block' });
    db.createObjectStore(BIN, { keyPath: ['date', 'binned'] });
    db.createObjectStore(HIDDEN, { keyPath: 'date' });
    db.createObjectStore(FACTS, { keyPath: 'name' });
  }
  if (from < 3) db.createObjectStore(STAGED, { keyPath: ['job', 'date', 'part'] });
  if (from < 4) {
    db.createObjectStore(SPOTS, { keyPath: ['tile', 'part'] });
    db.createObjectStore(NAMED, { keyPath: 'id', autoIncrement: true });
  }
}

// Another tab opens a newer store: this one lets go of it, so that tab can go on, and from now
// on says why it cannot read.
function letGo(db) {
  db.close();
  store.opening = Promise.reject(new Error(STORE_TAKEN));
  store.opening.catch(() => {});
  say(STORE_TAKEN);
}
