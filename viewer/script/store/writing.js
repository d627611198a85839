// A read-write transaction over the named stores: work(tx, result) makes its requests and fills
// `result`, which the promise gives once the transaction completes. Then the change of this
// `kind` is told (tellChange) with the result; with no kind, nothing is told (the change is told
// once the whole of a longer work is done). What can be made again from the days (the index,
// INDEXED) is written without waiting for the disk. A failed transaction undoes everything, tells
// nothing and rejects with its error.
async function transact(names, work, kind, finish = (result) => result) {
  const done = finish(await stash(names, work, kind === CHANGE.INDEXED ? 'relaxed' : 'default'));
  if (kind && !done.stale) tellChange(kind, done);
  return done;
}

// A read-write transaction that tells nothing: work(tx, result) fills what it settles with.
async function stash(names, work, durability = 'relaxed') {
  const result = {};
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction(names, 'readwrite', { durability });
    work(tx, result);
    tx.oncomplete = () => resolve(result);
    tx.onabort = () => reject(tx.error || new Error('기록 저장 실패'));
  });
}

// The change announced here; other tabs hear of it too, but not of the index's own work.
function tellChange(kind, detail) {
  if (kind !== CHANGE.INDEXED) store.others.postMessage(kind);
  announce(CHANGED, { kind, ...detail });
}

// A transaction over the days and all that goes with them: work(tx, places, result) runs once
// the places this page knows are current, and puts what it writes through putDigest (which also
// puts the day's cells of spots through places.spots, the transaction's spot book). It settles
// when the transaction completes, with what work put in `result`, the digests written and the
// places numbered meanwhile, or fails with the transaction's error.
async function writeDays(work, kind, names = EVERY_STORE) {
  let places = null;
  return transact(names, (tx, filled) => {
    places = Object.assign(placeNumbers(tx, () => work(tx, places, filled)), { spots: spotBook(tx) });
  }, kind, (result) => ({ ...result, digests: [...(result.digests ?? []), ...places.digests], places: places.keep() }));
}

// One transaction for the whole archive: a stored day of the phone's survives only if it ends
// later, which its digest tells without reading the day (only a day stored before digests were
// kept is read); a day brought from elsewhere gives way to the phone's own; and a day whose very
// record is stored (by its fingerprint, printOf) is left as it is. An archive's own day from
// elsewhere (a backup's) is put as an import from elsewhere puts it (putImported). Every day's
// stored end is asked for at once, in order, and each day is put as its answer arrives, with its
// digest and outline drafted then (draftOf): each large day is copied into the store in a task of
// its own, so the page keeps painting, while the store writes the days before it. done(k) hears
// of k days done.
function saveDays(days, draftOf, done, printOf = () => undefined) {
  return writeDays((tx, places, result) => {
    Object.assign(result, { written: [], kept: [] });
    let settled = 0;
    const next = () => done(++settled);
    for (const day of days) {
      storedEnd(tx, day.date, (stored) => {
        if (isImported(day)) return putImported(tx, places, day, stored, result, () => importedDraft(draftOf(day), day), next);
        if (stored?.print !== undefined && stored.print === printOf(day)) return next();  // the very record is stored already
        if (stored && !stored.sources && stored.end > lastMs(day)) return next();
        writeDay(tx, places, day, draftOf(day), result, next);
      });
    }
  }, CHANGE.WRITTEN);
}

function writeDay(tx, places, day, draft, result, then) {
  tx.objectStore(DAYS).put(day.columns || !isImported(day) ? day : packDay(day));
  result.written.push(day.date);
  putDigest(tx, places, draft, then);
}

// A day brought from elsewhere goes where no day is stored; where the phone's own record is,
// nothing changes (result.kept); where another day from elsewhere is, the two are one day of
// every second either holds (the stored point where both hold one), written only when that adds
// a point. draftOf() drafts the day as it came; a merged day is drafted here.
function putImported(tx, places, day, stored, result, draftOf, then) {
  if (stored && !stored.sources) {
    result.kept.push(day.date);
    return then();
  }
  if (!stored) return writeDay(tx, places, day, draftOf(), result, then);
  const request = tx.objectStore(DAYS).get(day.date);
  request.onsuccess = () => {
    const merged = mergeDays(readDay(request.result), readDay(day));
    if (!merged) return then();
    writeDay(tx, places, merged, importedDraft(draftDigest(merged.date, merged.points), merged), result, then);
  };
}

// The draft of a day from elsewhere names its sources, and its fingerprint is the seconds it holds
// (secondsPrint), by which the same points brought again are known without reading the day.
function importedDraft(draft, day) {
  return { ...draft, sources: day.sources, print: secondsPrint([day.columns?.ms ?? day.points.map((point) => point.ms)]) };
}

// Two days from elsewhere as one, by the second; null when the second adds no second.
function mergeDays(stored, incoming) {
  const seconds = new Set(stored.points.map((point) => Math.floor(point.ms / 1000)));
  const added = incoming.points.filter((point) => !seconds.has(Math.floor(point.ms / 1000)));
  if (!added.length) return null;
  const points = stored.points.concat(added).sort((a, b) => a.ms - b.ms);
  return { date: stored.date, points, sources: [...new Set([...stored.sources, ...incoming.sources])] };
}
