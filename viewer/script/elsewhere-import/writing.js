// The days of the dates read, in batches of about BATCH_POINTS points, each made of its pieces
// (those staged in the store, read first, then those still in memory) as the date's stored
// digest allows (dayOfPieces; `digests` as storedPrints gives them, or a promise of them). A
// batch's staged parts are read while the batch before is made.
async function* dayBatches(gathered, digests) {
  const memory = new Map((await partsOf(gathered.buffer)).map(({ date, pieces }) => [date, pieces]));
  const counts = new Map(gathered.counts);
  for (const [date, pieces] of memory) counts.set(date, (counts.get(date) ?? 0) + pointsOf(pieces));
  const batches = batchesOf([...counts.keys()].sort(), counts);
  const staged = async (batch) => gathered.staging.length ? stagedParts(gathered.job, batch[0], batch.at(-1)) : [];
  const known = await digests;
  const scratch = newScratch(0);
  gathered.days = counts.size;
  let parts = batches.length ? staged(batches[0]) : null;
  for (const [k, batch] of batches.entries()) {
    if (k) await nextTask();  // where nothing is written, nothing else gives the page a turn
    const fromStore = stagedPieces(await parts);
    if (k + 1 < batches.length) {
      parts = staged(batches[k + 1]);
      parts.catch(() => {});  // found where it is awaited
    }
    yield batch.map((date) => dayOfPieces(date, [...fromStore.get(date) ?? [], ...memory.get(date) ?? []], scratch, known.get(date)));
  }
}

// Dates in order, in runs of about BATCH_POINTS points (a longer date alone).
function batchesOf(dates, counts) {
  const batches = [];
  for (let at = 0; at < dates.length;) {
    let [to, points] = [at, 0];
    while (to < dates.length && (to === at || points + counts.get(dates[to]) <= BATCH_POINTS)) points += counts.get(dates[to++]);
    batches.push(dates.slice(at, to));
    at = to;
  }
  return batches;
}

// A day's points with their addresses, as the store keeps a day from elsewhere (packDay): a
// place's own name and address, else the address the nearest recorded point had (with how far
// it was), else none. Written into the day's columns: making an object of every point and
// packing them again cost as much as writing them.
function importedDay(day, near, kind) {
  const { columns } = day;
  const n = columns.ms.length;
  const places = [];
  const number = addressNumbers(places);
  const borrowed = new Map();  // the number of an address in near.addresses -> its number here
  for (let i = 0; i < n; i++) {
    const place = day.named.size ? day.named.get(i) : undefined;
    const ref = near.ref[i];
    if (place) {
      columns.place[i] = number(String(place.name ?? '').slice(0, 500), String(place.address ?? '').slice(0, 500), '');
    } else if (ref >= 0) {
      if (!borrowed.has(ref)) borrowed.set(ref, number(...near.addresses[ref]));
      columns.place[i] = borrowed.get(ref);
      columns.near[i] = near.metres[i];
    } else {
      columns.place[i] = -1;
    }
  }
  return { date: day.date, sources: [kind], columns, places };
}

// A batch's days (dayOfPieces): the dates of the phone's own record (kept), and those made
// (fresh), shaped.
async function prepareBatch(days) {
  const fresh = days.filter((day) => day.columns);
  const kept = days.filter((day) => day.kept).map((day) => day.date);
  return { fresh, kept, shaped: fresh.length ? await shapeBatch(fresh) : [] };
}

// The shapes and borrowed addresses (nearRecorded, with the addresses it numbers) of a batch's
// days: from the worker, or made here. Where the phone recorded no place, there is nothing to
// borrow: the shapes alone are drafted, a day by the worker and the next by its helper.
async function shapeBatch(days) {
  const packed = days.map(({ date, columns: { ms, lat, lon } }) => ({ date, packed: { ms: ms.slice(), lat: lat.slice(), lon: lon.slice() } }));
  if ((await elsewhere.addresses)?.length === 0) {
    const shapes = await Promise.all(packed.map((day) => askWorker(day, [day.packed.ms.buffer, day.packed.lat.buffer, day.packed.lon.buffer], true)));
    if (shapes.every(Boolean)) return shapes.map((shape, k) => ({ shape, near: { ...nearRecorded(days[k].columns, { lat: [] }), addresses: [] } }));
  } else {
    const [answer, addresses] = [await shapeAndBorrow(packed), await elsewhere.addresses];
    if (answer && addresses) return answer.map(({ shape, near }) => ({ shape, near: { ...near, addresses } }));
  }
  elsewhere.recorded ??= recordedPlaces(await openDatabase());
  const recorded = await elsewhere.recorded;
  return days.map(({ date, columns }) => ({ shape: draftShape(date, unpackPoints(columns)),
    near: { ...nearRecorded(columns, recorded), addresses: recorded.addresses } }));
}

// Writes the days read, batch by batch, three at once: while one batch is written, the next is
// made into records and the one after it is read and shaped. A batch is written once the one
// before it is, so the store takes them in order.
async function writeImported(gathered, digests, kind, name, progressed) {
  const outcome = { written: new Set(), kept: new Set(), digests: [], places: new Map() };
  const batches = dayBatches(gathered, digests);
  const prepare = async () => {
    const next = await batches.next();
    if (next.done) return null;
    const ready = prepareBatch(next.value);
    ready.catch(() => {});
    return { count: next.value.length, ready };
  };
  let done = 0;
  const take = async (saving, count) => {
    const saved = await saving;
    for (const date of saved.kept) outcome.kept.add(date);
    for (const date of saved.written) outcome.written.add(date);
    outcome.digests.push(...saved.digests);
    for (const [id, place] of saved.places) outcome.places.set(id, place);
    progressed((done += count) / gathered.days);
  };
  // A stage that fails is found where it is awaited, not before (hence the empty catches). A
  // batch with nothing to write is not written: the mark that the import is under way goes in
  // with the first batch that writes, and out with the last.
  let [current, writing, marked] = [await prepare(), null, false];
  for (let k = 0; current; k++) {
    const { fresh, shaped, kept } = await current.ready;
    const following = prepare();
    following.catch(() => {});
    if (k === 0) startWriting(elsewhere.running, true);
    for (const date of kept) outcome.kept.add(date);
    const { records, drafts } = await importedRecords(fresh, shaped, kind);
    await writing;
    const next = await following;
    const [opens, closes] = [!marked && records.length > 0, !next && (marked || records.length > 0)];
    marked ||= opens;
    writing = take(!records.length && !closes ? { kept: [], written: [], digests: [], places: [] }
      : saveImported(records, (record) => drafts.get(record), { opens: opens && { job: gathered.job, file: name }, closes }), current.count);
    writing.catch(() => {});
    current = next;
  }
  await writing;
  return outcome;
}

// A batch's fresh days as the store keeps them, with their drafts, a few days in each task.
async function importedRecords(fresh, shaped, kind) {
  const [records, drafts] = [[], new Map()];
  for (let i = 0, work = 0; i < fresh.length; i++) {
    const record = importedDay(fresh[i], shaped[i].near, kind);
    records.push(record);
    drafts.set(record, importedDraft(packedDraft(shaped[i].shape, record), record));
    work += record.columns.ms.length;
    if (work >= TASK_WORK && i + 1 < fresh.length) {
      await nextTask();
      work = 0;
    }
  }
  return { records, drafts };
}

// The run's first write: from now on it cannot be cancelled (a cancel asked for before it is
// heard here), and, where a failure may leave some of its days written (`partly`), the failure
// says so.
function startWriting(run, partly) {
  if (run.controller.signal.aborted) throw new DOMException('', 'AbortError');
  run.writing = true;
  run.wrote ||= partly;
  el('import-cancel').hidden = true;
}

// "GPX 파일에서 N일의 기록을 가져왔습니다." (`from` "GPX 파일에서 ") and what was left: the days of
// the phone's own record, and the points that could not be read.
function importedText(from, count, kept, skipped) {
  let text = count ? from + count + '일의 기록을 가져왔습니다.' : '새로 가져올 기록이 없습니다.';
  if (kept) text += ' 앱 기록이 있는 ' + kept + '일은 그대로 두었습니다.';
  if (skipped) text += ' 읽을 수 없는 지점 ' + skipped + '개는 건너뛰었습니다.';
  return text;
}
