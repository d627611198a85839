/* ---- drafting on another core ---- */

// A worker drafts digests on another core: the shapes of an archive's days (draftShape: what
// comes of their instants and places, not their addresses), from the numbers the page hands over
// once a day is read (packPoints), while the page reads the rest and stores the days; and whole
// drafts of stored days, which it reads from the store itself, while the index builder writes the
// digests drafted before. It is made from this page's own digest functions, as their source, so
// a draft made there is the very one made here. Each request's promise settles with its answer,
// or with null where the worker could not make it (the page then drafts those days itself). The
// index builder, whose work is reading the store, reads it with a helper beside the worker where
// the computer has the cores: each reads other days, which a store answers side by side.
const drafting = { worker: null, helpers: [], stops: [], asked: new Map(), next: 0 };

function startDrafting(helpers = 0) {
  stopDrafting();
  const script = draftingSource();
  const made = () => {
    const one = scriptWorker(script);
    if (!one) return null;
    drafting.stops.push(one.stop);
    const { worker } = one;
    // The page drafts what the worker could not, so a fault of the worker's own script would
    // show nowhere: it is reported as an error left uncaught.
    worker.onmessage = ({ data: { id, answer, fault } }) => {
      if (fault) reportError(new Error('drafting worker: ' + fault));
      drafting.asked.get(id)?.(answer);
      drafting.asked.delete(id);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      reportError(new Error('drafting worker: ' + (event.message || 'it stopped')));
      stopDrafting();
    };
    return worker;
  };
  drafting.worker = made();
  drafting.helpers = Array.from({ length: helpers }, made);
  if (!drafting.worker || drafting.helpers.includes(null)) stopDrafting();  // all of them, or none
}

// How many helpers may draft beside the worker: one where the computer has a core to spare.
function spareHelpers() {
  return Math.min(1, (navigator.hardwareConcurrency || 1) - 1);
}

// One request to the worker (or, `spread`, to the worker or a helper, in turn; or to `one` of
// them); its promise settles with the answer, or with null.
function askWorker(message, transfer = [], spread = false, one = null) {
  if (!drafting.worker) return Promise.resolve(null);
  const id = drafting.next++;
  const all = spread ? [drafting.worker, ...drafting.helpers] : [drafting.worker];
  (one ?? all[id % all.length]).postMessage({ id, ...message }, transfer);
  return new Promise((resolve) => drafting.asked.set(id, resolve));
}

// The shape of a day read from an archive (its addresses stay with the page, which adds them
// when it stores the day: addressDraft).
function shapeInWorker({ date, points }) {
  const packed = packPoints(points);
  return askWorker({ date, packed }, [packed.ms.buffer, packed.lat.buffer, packed.lon.buffer]);
}

// What a shape reads of a day's points, packed to cross to the worker at little cost: instants
// and coordinates in typed arrays, which move there without a copy.
function packPoints(points) {
  const n = points.length;
  const [ms, lat, lon] = [new Float64Array(n), new Float64Array(n), new Float64Array(n)];
  for (let i = 0; i < n; i++) {
    const point = points[i];
    ms[i] = point.ms;
    lat[i] = point.lat;
    lon[i] = point.lon;
  }
  return { ms, lat, lon };
}

function unpackPoints({ ms, lat, lon }) {
  return Array.from(ms, (t, i) => ({ ms: t, lat: lat[i], lon: lon[i] }));
}

// The drafts of the stored days of these dates, read and drafted by the worker.
function draftStored(dates) {
  return askWorker({ dates }, [], true);
}

// The cells of spots of the records stored under these dates (draftCells), read and drafted by
// the worker.
function draftStoredCells(dates) {
  return askWorker({ cells: dates }, [], true);
}

// The worker reads the places the phone recorded, ahead of the days that will borrow their
// addresses (it does so once); the promise gives those places' addresses, which the borrowed
// addresses it finds give by number (null where it could not read them).
function readRecorded() {
  return askWorker({ recording: true });
}

// The stored digests' prints (storedPrints), read by the worker, or here where there is none.
async function knownPrints() {
  return (await askWorker({ prints: true })) ?? storedPrints(await openDatabase());
}

// Days from elsewhere ({ date, packed }): the shape of each, and for each point the address of the
// nearest point the phone recorded within BORROW_METRES, if any (nearRecorded). Only the worker
// borrows, from the one reading of those places whose addresses the page holds; with a helper,
// the helper shapes the later days, about half of the points, while the worker shapes the others.
async function shapeAndBorrow(days) {
  const moved = (list) => list.flatMap(({ packed }) => [packed.ms.buffer, packed.lat.buffer, packed.lon.buffer]);
  const helper = drafting.helpers[0];
  const half = days.reduce((sum, { packed }) => sum + packed.ms.length, 0) / 2;
  let [split, points] = [days.length, 0];
  for (let k = 0; helper && k < days.length && split === days.length; k++) if ((points += days[k].packed.ms.length) >= half) split = k + 1;
  const helped = days.slice(split).map(({ date, packed: { ms, lat, lon } }) => ({ date, packed: { ms: ms.slice(), lat: lat.slice(), lon: lon.slice() } }));
  const [answer, shapes] = await Promise.all([askWorker({ borrowing: days, shaped: split }, moved(days)),
    helped.length ? askWorker({ shaping: helped }, moved(helped), false, helper) : []]);
  if (!answer || !shapes) return null;
  shapes.forEach((shape, k) => { answer[split + k].shape = shape; });
  return answer;
}
