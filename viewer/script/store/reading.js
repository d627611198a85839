// One read: ask(objectStore) makes the request whose result is the answer.
async function readStore(ask, name = DAYS) {
  const db = await openDatabase();
  return requested(ask(db.transaction(name, 'readonly').objectStore(name)));
}

// A request's result, or its error.
function requested(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// The records of a store kept by date, `count` at a time in the order of their dates; the store
// reads each run while the one before is gone through. (The drafting worker reads so too.)
async function* datedRuns(db, name, count) {
  const after = (date) => requested(db.transaction(name).objectStore(name).getAll(IDBKeyRange.lowerBound(date, true), count));
  let asked = after('');
  for (let run = await asked; run.length; run = await asked) {
    asked = after(run.at(-1).date);
    asked.catch(() => {});  // found where it is awaited
    yield run;
  }
}

// The day stored under a date, unless it lies in the bin. A record the browser cannot give back,
// or not of a day's shape, is reported as unreadable, for that date alone. Once `wanted()` says
// the day is no longer wanted, none is read (undefined): a day of many points costs the page as
// much to take from the store as to parse.
async function getDay(date, wanted = () => true) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([DAYS, HIDDEN], 'readonly');
    const hidden = tx.objectStore(HIDDEN).getKey(date);
    hidden.onsuccess = () => {
      if (hidden.result !== undefined || !wanted()) return resolve(undefined);
      const day = tx.objectStore(DAYS).get(date);
      day.onsuccess = () => {
        if (!wanted()) return resolve(undefined);
        const found = readDay(day.result);
        if (found === undefined || isDayRecord(found)) resolve(found);
        else reject(new Error(UNREADABLE));
      };
      day.onerror = (event) => {
        event.preventDefault();
        reject(new Error(UNREADABLE));
      };
    };
    tx.onabort = () => reject(tx.error);
  });
}

// The dates of all stored days not in the bin, in order, from their keys alone.
async function getDates() {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([DAYS, HIDDEN], 'readonly');
    const days = tx.objectStore(DAYS).getAllKeys();
    const hidden = tx.objectStore(HIDDEN).getAllKeys();
    tx.oncomplete = () => {
      const binned = new Set(hidden.result);
      resolve(binned.size ? days.result.filter((date) => !binned.has(date)) : days.result);
    };
    tx.onabort = () => reject(tx.error);
  });
}

// Days' records in one read, one request each; the missing, binned and unreadable left out.
async function getDays(dates) {
  const db = await openDatabase();
  return new Promise((resolve, reject) => {
    const tx = db.transaction([DAYS, HIDDEN], 'readonly');
    const hidden = tx.objectStore(HIDDEN).getAllKeys();
    const found = gather(tx, DAYS, dates, isDayRecord);
    tx.oncomplete = () => {
      const binned = new Set(hidden.result);
      resolve(found.filter((day) => !binned.has(day.date)));
    };
    tx.onabort = () => reject(tx.error);
  });
}

// Records of one store by date in one read, one request each; those `keep` refuses (missing,
// unreadable) are left out. The index builder reads days so (in the drafting worker, through
// readByDate on its own connection), each made into what it keeps of it (`make`) as it arrives:
// what a day is unpacked into then dies young, where a batch held whole until its last day had
// come outlived the garbage collector's young generation, which copies what lives.
async function getByDate(name, dates, keep = Boolean) {
  return readByDate(await openDatabase(), name, dates, keep);
}

function readByDate(db, name, dates, keep, make) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(name, 'readonly');
    let failure = null;  // what `make` threw, which ends the read
    const made = make && ((record) => {
      try {
        return make(record);
      } catch (error) {
        failure ??= error;
        tx.abort();
        return null;
      }
    });
    const found = gather(tx, name, dates, keep, made);
    tx.oncomplete = () => resolve(found);
    tx.onabort = () => reject(failure ?? tx.error);
  });
}

// The records of these dates that `keep` takes (each as make(record) where it is given),
// gathered as the transaction answers.
function gather(tx, name, dates, keep, make) {
  const found = [];
  for (const date of dates) {
    const request = tx.objectStore(name).get(date);
    request.onsuccess = () => {
      const record = name === DAYS ? readDay(request.result) : request.result;
      if (keep(record)) found.push(make ? make(record) : record);
    };
    request.onerror = (event) => event.preventDefault();
  }
  return found;
}
