// An import from elsewhere reads its file whole before it writes a day. What it has read waits in
// memory or, past a bound, here (STAGED): parts of a date's points under the import's job, each
// { job, date, part, ms, lat, lon, named } (named: [index, place] of the points that name their
// own place). Its days are then written in batches (saveImported), each day with its digest in
// one transaction: a page closed midway leaves every day whole, as before or as the import leaves
// it, and the same file imported again finishes the work. A fact marks the import from its first
// batch to its last, so that the next opening can tell it was interrupted.
const UNDER_WAY = 'elsewhere';
const TASK_WORK = 10000;  // points of days written in one task of a long transaction

// Runs work(k) for k = 0 … count - 1 within a transaction, a few at a time (`share(k)` says how
// much work the k-th is), each few in a task of its own: the next few wait for a small read of
// the store `name`, so that the page keeps painting while the transaction lasts. (Putting a large
// value costs the page's thread as much as copying it: a buffer's parts at once took a second.)
function inTurns(tx, name, count, work, share = () => 1) {
  const from = (k) => {
    for (let done = 0; k < count && done < TASK_WORK; k++) {
      work(k);
      done += share(k);
    }
    if (k < count) tx.objectStore(name).count().onsuccess = () => from(k);
  };
  from(0);
}

// `count` parts staged in one transaction, each made as it is put (partAt(k), of share(k)
// points): only those of one turn are held at once, and they are gone before the page's memory
// keeps them long.
function stageParts(count, partAt, share) {
  return stash([STAGED], (tx) => {
    inTurns(tx, STAGED, count, (k) => tx.objectStore(STAGED).put(partAt(k)), share);
  });
}

// The staged parts of an import's dates from first to last, by date and part.
function stagedParts(job, first, last) {
  return readStore((staged) => staged.getAll(IDBKeyRange.bound([job, first], [job, last, Infinity])), STAGED);
}

function dropStaged(job) {
  return stash([STAGED], (tx) => tx.objectStore(STAGED).delete(IDBKeyRange.bound([job], [job, []])));
}

// The jobs with staged parts, and the import marked as under way, if any.
async function stagedWork() {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([STAGED, FACTS], 'readonly');
    const jobs = [];
    const cursor = tx.objectStore(STAGED).openKeyCursor();
    cursor.onsuccess = () => {
      if (!cursor.result) return;
      const job = cursor.result.key[0];
      jobs.push(job);
      cursor.result.continue([job, []]);
    };
    const marker = tx.objectStore(FACTS).get(UNDER_WAY);
    tx.oncomplete = () => resolve({ jobs, marker: marker.result });
    tx.onabort = () => reject(tx.error);
  });
}

function forgetImport(jobs) {
  return stash([STAGED, FACTS], (tx) => {
    for (const job of jobs) tx.objectStore(STAGED).delete(IDBKeyRange.bound([job], [job, []]));
    tx.objectStore(FACTS).delete(UNDER_WAY);
  });
}

// One batch of an import's days, each put as putImported puts it. The first batch that writes
// marks the import as under way (`opens`: the marker { job, file }), the last takes the mark away
// (`closes`).
// Nothing is told: the import tells the whole change once it is done (tellChange).
function saveImported(days, draftOf, { opens, closes }) {
  return writeDays((tx, places, result) => {
    Object.assign(result, { written: [], kept: [] });
    if (opens) tx.objectStore(FACTS).put({ name: UNDER_WAY, ...opens });
    if (closes) tx.objectStore(FACTS).delete(UNDER_WAY);
    storedEnds(tx, days.map((day) => day.date), (k, stored) => putImported(tx, places, days[k], stored, result, () => draftOf(days[k]), () => {}),
      (k) => (days[k].columns?.ms ?? days[k].points).length);
  }, null);
}

// What storedEnd tells of each of many dates, in order (dates ascending), from three reads of
// their range instead of two a date: then(k, stored) for the k-th, in turns (inTurns).
function storedEnds(tx, dates, then, share = () => 1) {
  if (!dates.length) return;
  const range = IDBKeyRange.bound(dates[0], dates.at(-1));
  const hidden = tx.objectStore(HIDDEN).getAll(range);
  const digests = tx.objectStore(DIGESTS).getAll(range);
  const kept = tx.objectStore(DAYS).getAllKeys(range);
  kept.onsuccess = () => {
    const binned = new Map(hidden.result.map((entry) => [entry.date, entry]));
    const known = new Map(digests.result.map((digest) => [digest.date, digest]));
    const stored = new Set(kept.result);
    const tell = (k) => {
      const [date, digest] = [dates[k], known.get(dates[k])];
      if (binned.has(date)) keepBinnedDay(tx, binned.get(date), () => then(k, undefined));
      else if (digest) then(k, { end: digest.last, print: digest.print, sources: digest.sources });
      else if (stored.has(date)) liveEnd(tx, date, (found) => then(k, found));
      else then(k, undefined);
    };
    inTurns(tx, FACTS, dates.length, tell, share);
  };
}

// What is stored under a date: { end, print, sources } (its last instant, its fingerprint when its
// digest has one, the sources of a day from elsewhere), or undefined when nothing is. A day in
// the bin whose record still lies among the days is first put into its bin entry, so that the
// day saved now does not take its place.
function storedEnd(tx, date, then) {
  const hidden = tx.objectStore(HIDDEN).get(date);
  hidden.onsuccess = () => (hidden.result ? keepBinnedDay(tx, hidden.result, () => then(undefined)) : liveEnd(tx, date, then));
}

function liveEnd(tx, date, then) {
  const digest = tx.objectStore(DIGESTS).get(date);
  digest.onsuccess = () => {
    if (digest.result) return then({ end: digest.result.last, print: digest.result.print, sources: digest.result.sources });
    const day = tx.objectStore(DAYS).get(date);
    day.onsuccess = () => {
      const found = readDay(day.result);
      then(found?.points?.length ? { end: lastMs(found), sources: found.sources } : undefined);
    };
  };
}

// A binned day's record moves from among the days into its bin entry.
function keepBinnedDay(tx, { date, binned }, then) {
  const day = tx.objectStore(DAYS).get(date);
  const entry = tx.objectStore(BIN).get([date, binned]);
  entry.onsuccess = () => {
    tx.objectStore(BIN).put({ ...entry.result, day: day.result });
    tx.objectStore(HIDDEN).delete(date);
    then();
  };
}
