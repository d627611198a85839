/* ---- the search index ---- */

// What a search reads, loaded from the store at the first search and then kept up to date by
// what this page writes: every day's digest, and every place by number. Days stored before
// digests were kept get theirs in the background, batch by batch; a search answers from what
// is done so far. When the builder has done, it announces INDEX_BUILT.
const searchIndex = {
  digests: null,    // date -> digest, once loaded
  newestFirst: [],  // the dates of `digests`, newest first; empty when out of date
  places: [],       // places by number: their texts and what a search compares
  stays: new Map(), // where the stays were of days whose digests do not say, by the day's number (stayCentresOf)
  loading: null,    // the pending load
  done: 0,          // days with a digest, while building; both 0 when not building
  total: 0,         // stored days, while building
  said: 0,          // the saying of the building's progress on the status line (see say)
};
const INDEX_BUILT = 'index-built';
const INDEX_JOB = {};
const INDEXING = '검색 색인을 만드는 중입니다';

function loadIndex() {
  searchIndex.loading ||= (async () => {
    const db = await openDatabase();
    const tx = db.transaction([DIGESTS, PLACES, FACTS], 'readonly');
    const [digests, places] = await Promise.all([DIGESTS, PLACES].map((name) => requested(tx.objectStore(name).getAll())));
    const stays = await requested(tx.objectStore(FACTS).get(STAYS_FACT));
    searchIndex.digests = new Map(digests.map((digest) => [digest.date, digest]));
    searchIndex.newestFirst = [];
    searchIndex.places = placesOf(places);
    searchIndex.stays = stayCentresOf(stays);
  })();
  searchIndex.loading.catch(() => { searchIndex.loading = null; });
  return searchIndex.loading;
}

// What a transaction wrote joins what is loaded; before the first load there is nothing to join.
function noteWritten(written) {
  if (!searchIndex.digests) return;
  for (const [id, place] of written.places) searchIndex.places[id] = place;
  for (const digest of written.digests) searchIndex.digests.set(digest.date, digest);
  searchIndex.newestFirst = [];
}

// Days that left the store (for the bin) leave the search with their digests.
function noteRemoved(dates) {
  if (!searchIndex.digests) return;
  for (const date of dates) searchIndex.digests.delete(date);
  searchIndex.newestFirst = [];
}

function newestFirst() {
  if (!searchIndex.newestFirst.length) searchIndex.newestFirst = [...searchIndex.digests.keys()].sort().reverse();
  return searchIndex.newestFirst;
}

// Digests for the days stored without one, and cells of spots for the records among the days
// that have none (those stored before cells were kept, the bin's among them), in batches of about
// 150 ms, each batch's transactions costing less the more days they carry. The drafting worker
// reads and drafts a batch (the page itself where there is no worker) while the page writes the
// one before: one write at a time, each numbering places after the one before. The cells are
// written apart, some megabytes at a time (CELLS_BYTES; the first batch's at once, so that the
// progress shows from the start, and none later than CELLS_MS after the last), while the next
// batches are drafted, one such write after another: a write of cells costs little for what it
// holds and much for each tile it touches; a day counts as done once its cells are written. A
// write that finds the bin emptied since its days were read writes nothing; like the days of a
// page closed midway, its days get theirs at the next opening.
const CELLS_BYTES = 4194304;
const CELLS_MS = 15000;

async function buildIndex() {
  // (The days' keys read once: reading them goes through every stored day's bytes.)
  const [kept, hidden, digested, spotted] = await Promise.all([readStore((s) => s.getAllKeys()), readStore((s) => s.getAllKeys(), HIDDEN),
    readStore((s) => s.getAllKeys(), DIGESTS), spottedDates()]);
  const binned = new Set(hidden);
  const dates = kept.filter((date) => !binned.has(date));
  const have = new Set(digested);
  const whole = dates.filter((date) => !have.has(date));
  const drafted = new Set([...spotted, ...whole]);
  const cells = kept.filter((date) => !drafted.has(date));
  if (!whole.length && !cells.length) return;
  Object.assign(searchIndex, { total: kept.length, done: kept.length - whole.length - cells.length });
  let failure = null;
  // Cells drafted, not yet written; since when, and how long they may wait. Their writes follow
  // one another; the first that fails ends the building.
  const held = { drafts: [], bytes: 0, epoch: null, since: performance.now(), wait: 0 };
  let [writingCells, cellsFailure] = [Promise.resolve(), null];
  const flush = () => {
    const { drafts, epoch } = held;
    Object.assign(held, { drafts: [], bytes: 0, epoch: null, since: performance.now(), wait: CELLS_MS });
    writingCells = writingCells.then(async () => {
      if (drafts.length) await saveCells(drafts, epoch);
      searchIndex.done += drafts.length;
      tellIndexing();
    });
    writingCells.catch((error) => { cellsFailure ??= error; });  // (and where the last is awaited)
    return writingCells;
  };
  const hold = (drafts, epoch) => {
    if (cellsFailure) throw cellsFailure;
    held.epoch ??= epoch;
    for (const draft of drafts) {
      held.drafts.push({ date: draft.date, spots: draft.spots, centres: draft.centres ?? null });
      held.bytes += draft.spots.bytes.length;
    }
    if (held.bytes >= CELLS_BYTES || performance.now() - held.since >= held.wait) flush();
  };
  startDrafting(spareHelpers());
  try {
    await buildIn(whole, async (batch) => (await draftStored(batch)) ?? draftDays(await getByDate(DAYS, batch, isDayRecord)),
      async (drafts, epoch) => {
        await saveDigests(drafts.map(({ spots, ...draft }) => draft), epoch);
        hold(drafts.map(({ date, spots }) => ({ date, spots })), epoch);  // (their digests know where their stays were)
      });
    await buildIn(cells, async (batch) => (await draftStoredCells(batch)) ?? draftCellsHere(batch), hold);
    await flush();
  } catch (error) {
    failure = error;
  }
  stopDrafting();
  Object.assign(searchIndex, { total: 0, done: 0 });
  if (searchIndex.digests) searchIndex.stays = stayCentresOf(await readStore((facts) => facts.get(STAYS_FACT), FACTS).catch(() => null));
  endProgress(INDEX_JOB);
  if (searchIndex.said && searchIndex.said === statusLine.said) say(failure ? '검색 색인 실패 · ' + failure.message : '검색 색인을 모두 만들었습니다.');
  announce(INDEX_BUILT);
}

// draftCells of stored days, where the worker could not.
async function draftCellsHere(dates) {
  return (await getByDate(DAYS, dates, isDayRecord)).map(draftCells);
}

// The days of these dates drafted (draft(batch)) and written (save(drafts, epoch), with the
// places' epoch as it was before the batch was read) a batch at a time, in order; the next
// batches are drafted while the last is written, as many at once as there are workers to draft
// them. A day that could not be drafted (unreadable) is done with at once.
async function buildIn(dates, draft, save) {
  let size = 4;
  let writing = Promise.resolve();
  const reads = [];
  let at = 0;
  const ask = () => {
    if (at >= dates.length) return;
    const batch = dates.slice(at, at + size);
    at += batch.length;
    const read = (async () => {
      const epoch = await placesEpoch();
      return { batch, epoch, drafts: await draft(batch) };
    })();
    read.catch(() => {});  // awaited in its round, unless one before fails
    reads.push(read);
  };
  try {
    // Two batches a worker: it reads the next while it drafts one.
    for (let k = 0; k < 2 * (drafting.helpers.length + 1); k++) ask();
    while (reads.length) {
      tellIndexing();
      const started = performance.now();
      const { batch, epoch, drafts } = await reads.shift();
      ask();
      searchIndex.done += batch.length - drafts.length;
      await writing;
      writing = drafts.length ? save(drafts, epoch) : Promise.resolve(null);
      const took = performance.now() - started;
      size = took < 75 ? Math.min(size * 2, 256) : took > 300 ? Math.max(1, size >> 1) : size;
    }
    await writing;
  } catch (error) {
    await writing.catch(() => {});
    throw error;
  }
}

// The status line tells the progress unless something else has been said since.
function tellIndexing() {
  const { done, total } = searchIndex;
  if (statusLine.empty || searchIndex.said === statusLine.said) searchIndex.said = say(INDEXING + ' · ' + done + '/' + total + '일');
  showProgress(INDEX_JOB, '검색 색인 진행', done / total);
}

// The days' digests drafted, giving the page a turn every 40 ms or so.
async function draftDays(days) {
  const drafts = [];
  let since = performance.now();
  for (const day of days) {
    drafts.push(draftDay(day));
    if (performance.now() - since > 40) {
      await nextTask();
      since = performance.now();
    }
  }
  return drafts;
}

// Another tab changed the stored days: what this tab loaded is read again when next needed.
function forgetIndex() {
  Object.assign(searchIndex, { digests: null, newestFirst: [], places: [], loading: null });
}

// What the store wrote joins the index, what it moved to the bin leaves it; the days stored
// without a digest get theirs, from start.
function wireSearchIndex() {
  listen(CHANGED, (change) => {
    if (change.kind === CHANGE.BINNED) noteRemoved(change.moved);
    else if (change.kind === CHANGE.ELSEWHERE) forgetIndex();
    else if (change.digests) noteWritten(change);
  });
  buildIndex().catch(() => {});
}
