// Digests of days stored before digests were kept, all numbered at once, so each block of places
// is written once. The write leaves the days alone, so the index builder reads the next days
// while it runs. A digest is written only while its day is out of the bin and has none (an
// import or a restore since wrote its own), asked by key ranges; and only while the places'
// epoch is the one read before its day was (`epoch`): emptying the bin, the one way a day's
// record leaves the store, moves it on, and then nothing is written (result.stale).
function saveDigests(drafts, epoch) {
  return writeDays((tx, places, result) => {
    if (store.places.epoch !== epoch) {
      result.stale = true;
      return;
    }
    const range = IDBKeyRange.bound(drafts[0].date, drafts[drafts.length - 1].date);
    const [hidden, digested] = [HIDDEN, DIGESTS].map((name) => tx.objectStore(name).getAllKeys(range));
    digested.onsuccess = () => {
      const [binned, done] = [hidden, digested].map((request) => new Set(request.result));
      const wanted = drafts.filter(({ date }) => !binned.has(date) && !done.has(date));
      places.number(wanted.map((draft) => draft.places), (ids) => {
        wanted.forEach((draft, k) => putNumbered(tx, places, draft, ids[k]));
      });
    };
  }, CHANGE.INDEXED, [DIGESTS, OUTLINES, PLACES, HIDDEN, FACTS, SPOTS]);
}

// Runs in the worker (or the page, where there is none): what every stored digest tells of its
// day's sources and seconds (its print), by date; read a thousand at a time. An import reads them
// while it reads its file, and the write checks again what it writes over.
async function storedPrints(db) {
  const prints = new Map();
  for await (const digests of datedRuns(db, DIGESTS, 1000)) {
    for (const { date, sources, print } of digests) prints.set(date, { sources, print });
  }
  return prints;
}

// The prints of the digests stored from one date to another, as storedPrints gives them.
async function printsBetween(first, last) {
  const digests = await readStore((store) => store.getAll(IDBKeyRange.bound(first, last)), DIGESTS);
  return new Map(digests.map(({ date, sources, print }) => [date, { sources, print }]));
}

// The places' epoch as the store holds it now (see saveDigests).
async function placesEpoch() {
  const fact = await readStore((s) => s.get('places'), FACTS);
  return (fact && fact.epoch) || 0;
}

// Another tab's change is this tab's news too.
function wireStore() {
  store.others.addEventListener('message', () => announce(CHANGED, { kind: CHANGE.ELSEWHERE }));
}
