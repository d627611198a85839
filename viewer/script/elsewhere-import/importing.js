const AHEAD_FILES = 32;         // small files read ahead of the one being read
const AHEAD_BYTES = 1048576;    // a file of up to these bytes is small

// Files chosen or dropped together are one import, taken in the order given. Every file is read
// and checked before anything is written: the phone's archives by the archive reader, files from
// elsewhere as streams, their points gathered by kind, so that each day names the kinds it came
// from. Then each is written, in the order its first file came: an archive's days in one
// transaction, a kind's days in batches (writeImported). A file that fails, or a cancel, ends the
// run before anything is written. One progress bar runs over all of it, by the files' bytes:
// reading them is its first 80 %, writing the next 15 %.
async function importFiles(files) {
  const run = newRun(files);
  elsewhere.running = run;
  el('import-cancel').hidden = false;
  say('기록을 가져오는 중입니다.');
  showProgress(run.job, '가져오기 진행', 0);
  try {
    await holding(importLock(run.job), async () => {
      startDrafting(spareHelpers());
      const units = await readFiles(run);
      el('import-amount').hidden = true;
      const outcome = await writeUnits(run, units);
      // A backup's named places, and Google's home and work, where no stored place has their name.
      const { added } = await addNamedPlaces(outcome.names);
      const newest = [...outcome.dates].sort().at(-1);
      const loading = newest ? showDate(newest) : refresh();
      changeTab('route');
      await loading;
      say(doneText(run, units, outcome) + namesAddedText(added.length));
    });
  } catch (error) {
    say(failedText(run, error));
  } finally {
    stopDrafting();
    const staged = [...run.gatherings.values()].filter(({ gathered }) => gathered.staging.length);
    await Promise.allSettled(staged.flatMap(({ gathered }) => [...gathered.staging, dropStaged(gathered.job)]));
    if (elsewhere.running === run) elsewhere.running = null;
    elsewhere.addresses = null;
    elsewhere.recorded = null;
    el('import-cancel').hidden = true;
    el('import-amount').hidden = true;
    endProgress(run.job);
  }
}

// A run: its files, their bytes, how many are read (`before`), the gathering of each kind read,
// and how far writing has gone (`writing`: it cannot be cancelled; `wrote`: days may be stored).
function newRun(files) {
  const job = Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
  const bytes = files.reduce((sum, file) => sum + file.size, 0) || 1;
  const run = { job, controller: new AbortController(), files, bytes, before: 0, gatherings: new Map(), digests: null,
    writing: false, wrote: false, sink: null };
  run.sink = runSink(run);
  return run;
}

// Google's home and work as named places ("집", "회사", 100 m): where the profile puts them, else
// at the place most often visited as one.
function googleNames(labels) {
  const names = { HOME: '집', WORK: '회사' };
  return [...labels].map(([kind, { profiled, visits }]) => {
    const { lat, lon } = profiled ?? [...visits.values()].reduce((most, visit) => (visit.count > most.count ? visit : most));
    return { name: names[kind], lat, lon, radius: 100 };
  });
}

// Runs work holding a lock of this name, so that another tab can tell an import is under way;
// where the browser has no locks, it just runs.
function holding(name, work) {
  return navigator.locks ? navigator.locks.request(name, work) : work();
}

// The lock a run holds, by its job or the job of one of its gatherings (the run's, a kind after).
function importLock(job) {
  return 'wayloom-import-' + job.split('.')[0];
}

// The reader's points go to the gathering of the kind it last told (it tells one before the first
// point): its point and skip become the run's.
function runSink(run) {
  const sink = {
    kind(kind) {
      Object.assign(sink, sinkOf(gatheringOf(run, kind).gathered));
    },
    point: () => fail(UNKNOWN_KIND),
    skip: () => fail(UNKNOWN_KIND),
    progress(done, total) {
      const read = run.before + run.files[run.at].size * (done / total);
      showProgress(run.job, '가져오기 진행', 0.8 * read / run.bytes);
      el('import-amount').textContent = Math.floor(read / MB) + ' / ' + Math.ceil(run.bytes / MB) + ' MB';
      el('import-amount').hidden = false;
    },
  };
  return sink;
}

function gatheringOf(run, kind) {
  if (!run.gatherings.has(kind)) run.gatherings.set(kind, { kind, gathered: newGathering(run.job + '.' + kind), names: [], bytes: 0 });
  return run.gatherings.get(kind);
}

// Reads and checks every file, in order; answers what is to be written, in that order: the
// gathering of each kind (where its first file came) and each archive. The days of the last
// archive read are held for its writing; where another archive follows, they are let go (several
// could take gigabytes), and it is read again when it is written.
async function readFiles(run) {
  const ahead = readAhead(run.files);
  try {
    return await readInOrder(run, ahead);
  } finally {
    ahead.stop();
  }
}

async function readInOrder(run, ahead) {
  const units = [];
  let held = null;
  for (const [k, file] of run.files.entries()) {
    stopIfAborted(run.controller.signal);
    run.at = k;
    const bytes = await ahead.take(k);
    // Text read ahead is read from those bytes; a ZIP is told and read from its file.
    const text = bytes && !isZipHead(bytes) ? bytes : null;
    await namingFile(file, async () => {
      if (!text && !(await fromElsewhere(file))) {
        if (held) held.read = null;
        const read = await readArchiveDays(file, (share) => readingArchive(run, file, share), true);
        held = { file, bytes: file.size, read, dates: read.days.map((day) => day.date) };
        units.push(held);
        return;
      }
      elsewhere.addresses ??= readRecorded();  // while the files are read, as the digests are
      run.digests ??= knownPrints();
      run.digests.catch(() => {});  // found where it is awaited
      const kind = text ? await readFileText(streamOf(text), text.length, run.sink, run.controller.signal)
        : await readElsewhere(file, run.sink, run.controller.signal);
      const gathering = gatheringOf(run, kind);
      gathering.names.push(file.name);
      gathering.bytes += file.size;
      if (!units.includes(gathering)) units.push(gathering);
    });
    run.before += file.size;
  }
  for (const { gathered } of run.gatherings.values()) await Promise.all(gathered.staging);  // what is still in memory stays there
  return units;
}

// When several files are read, the small ones are read whole a few ahead of the one being read,
// by a worker where one starts: every read of a file costs the thread that makes it about as much
// as reading a day's points from it. take(k) gives file k's bytes, or null for a large file (read
// as a stream) or one that was not read ahead (its own reading then says why); stop() ends it.
function readAhead(files) {
  if (files.length < 2) return { take: async () => null, stop() {} };
  const worker = fileWorker();
  const reads = new Map();
  const read = (file) => (worker ? worker.read(file) : file.arrayBuffer()).then((bytes) => bytes && new Uint8Array(bytes), () => null);
  return {
    take(k) {
      for (let j = k; j < Math.min(files.length, k + AHEAD_FILES); j++) {
        if (!reads.has(j) && files[j].size <= AHEAD_BYTES) reads.set(j, read(files[j]));
      }
      const bytes = reads.get(k) ?? Promise.resolve(null);
      reads.delete(k);
      return bytes;
    },
    stop: () => worker?.stop(),
  };
}

// A worker that reads files whole and hands their bytes over without a copy; null where none
// starts. A read it cannot answer (the worker failed) answers null.
function fileWorker() {
  const source = 'onmessage = ({ data: { id, file } }) => file.arrayBuffer()'
    + '.then((bytes) => postMessage({ id, bytes }, [bytes]), () => postMessage({ id, bytes: null }));';
  const made = scriptWorker(source);
  if (!made) return null;
  const { worker } = made;
  const waiting = new Map();
  let next = 0;
  const answerAll = () => {
    for (const answer of waiting.values()) answer(null);
    waiting.clear();
  };
  worker.onmessage = ({ data: { id, bytes } }) => {
    waiting.get(id)?.(bytes);
    waiting.delete(id);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    answerAll();
  };
  return {
    read(file) {
      const id = next++;
      worker.postMessage({ id, file });
      return new Promise((answer) => waiting.set(id, answer));
    },
    stop() {
      made.stop();
      answerAll();
    },
  };
}

function streamOf(bytes) {
  return new ReadableStream({
    start(controller) {
      controller.enqueue(bytes);
      controller.close();
    },
  });
}

// Whether a chosen file is for the import from elsewhere: anything but a ZIP, or a ZIP of Google's
// location history (Records.json, Semantic Location History); any other ZIP is the phone's record
// archive.
async function fromElsewhere(file) {
  if (!isZipHead(new Uint8Array(await file.slice(0, 4).arrayBuffer()))) return true;
  try {
    return (await listZip(file)).some((entry) => isTakeoutName(entry.name));
  } catch {
    return false;  // the archive import says what is wrong with it
  }
}

function readingArchive(run, file, share) {
  stopIfAborted(run.controller.signal);
  showProgress(run.job, '가져오기 진행', 0.8 * (run.before + share * file.size) / run.bytes);
}

// Work on a file whose failure names it.
async function namingFile(file, work) {
  try {
    return await work();
  } catch (error) {
    error.file ??= file.name;
    throw error;
  }
}

// Writes what was read, unit by unit; answers the dates of the archives' days and those written
// from elsewhere (`dates`), the dates of the phone's own record left alone (`kept`), the
// archives' days, and the named places the files hold (a backup's, Google's home and work).
async function writeUnits(run, units) {
  const outcome = { dates: new Set(), kept: new Set(), archiveDays: 0, names: [] };
  let done = 0;
  for (const unit of units) {
    const progressed = (share) => showProgress(run.job, '가져오기 진행', 0.8 + 0.15 * (done + share * unit.bytes) / run.bytes);
    if (unit.gathered) {
      // Where a unit before this one wrote days, the stored digests are read again.
      const digests = run.wrote ? knownPrints() : run.digests;
      const result = await writeImported(unit.gathered, digests, unit.kind, namesText(unit.names), progressed);
      if (result.written.size) tellChange(CHANGE.WRITTEN, { digests: result.digests, places: result.places });
      for (const date of result.written) outcome.dates.add(date);
      for (const date of result.kept) outcome.kept.add(date);
      outcome.names.push(...googleNames(unit.gathered.labels));
    } else {
      const read = unit.read ?? await namingFile(unit.file, () => readArchiveDays(unit.file, (share) => progressed(share / 2), true));
      startWriting(run, false);
      await saveArchiveDays(read, (share) => progressed(unit.read ? share : 0.5 + share / 2));
      run.wrote = true;
      for (const date of unit.dates) outcome.dates.add(date);
      outcome.archiveDays += unit.dates.length;
      outcome.names.push(...read.named);
    }
    done += unit.bytes;
  }
  return outcome;
}

// The files of a kind, as the mark of an import under way names them.
function namesText(names) {
  return names.length > 1 ? names[0] + ' 외 ' + (names.length - 1) + '개' : names[0];
}

// One archive: "N일의 기록을 확인했습니다." (every day it holds); one file from elsewhere: "GPX
// 파일에서 N일의 기록을 가져왔습니다." (the days written); several files: "파일 N개에서 M일의 기록을
// 가져왔습니다." (their days, each date once); then what was left.
function doneText(run, units, outcome) {
  const [first] = units;
  if (run.files.length === 1 && !first.gathered) return outcome.archiveDays + '일의 기록을 확인했습니다.';
  const skipped = [...run.gatherings.values()].reduce((sum, { gathered }) => sum + gathered.skipped, 0);
  const from = run.files.length === 1 ? IMPORTED_FROM[first.kind] : '파일 ' + run.files.length + '개에서 ';
  return importedText(from, outcome.dates.size, outcome.kept.size, skipped);
}

function failedText(run, error) {
  if (error.name === 'AbortError') return '가져오기를 취소했습니다. 저장된 기록은 그대로입니다.';
  const file = run.files.length > 1 && error.file ? error.file + ' · ' : '';
  // A save that does not fit undoes itself whole: the user is told the stored days are safe.
  const after = run.wrote ? PARTLY : error.name === 'QuotaExceededError' ? ' 저장된 기록은 그대로입니다.' : '';
  return '가져오기 실패 · ' + file + causeOf(error) + after;
}
