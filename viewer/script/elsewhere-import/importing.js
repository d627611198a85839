async function importElsewhere(file) {
  const job = Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
  const controller = new AbortController();
  elsewhere.running = { controller, job, writing: false };
  el('import-cancel').hidden = false;
  say('기록을 가져오는 중입니다.');
  showProgress(job, '가져오기 진행', 0);
  const gathered = newGathering(job);
  try {
    await holding('wayloom-import-' + job, async () => {
      startDrafting();
      elsewhere.addresses = readRecorded();  // while the file is read, as the digests are
      const digests = knownPrints();
      digests.catch(() => {});  // found where it is awaited
      const kind = await readElsewhere(file, sinkOf(gathered, job), controller.signal);
      await Promise.all(gathered.staging);  // what is still in memory stays there
      el('import-amount').hidden = true;
      const outcome = await writeImported(gathered, digests, kind, file.name, (share) => showProgress(job, '가져오기 진행', 0.8 + 0.15 * share));
      if (outcome.written.size) tellChange(CHANGE.WRITTEN, { digests: outcome.digests, places: outcome.places });
      const { added } = await addNamedPlaces(googleNames(gathered.labels));
      const newest = [...outcome.written].sort().at(-1);
      const loading = newest ? showDate(newest) : refresh();
      changeTab('route');
      await loading;
      say(importedText(kind, outcome.written.size, outcome.kept.size, gathered.skipped) + namesAddedText(added.length));
    });
  } catch (error) {
    if (error.name === 'AbortError') say('가져오기를 취소했습니다. 저장된 기록은 그대로입니다.');
    else say('가져오기 실패 · ' + causeOf(error) + (elsewhere.running.writing ? PARTLY : ''));
  } finally {
    stopDrafting();
    if (gathered.staging.length) await Promise.allSettled([...gathered.staging, dropStaged(job)]);
    elsewhere.running = null;
    elsewhere.addresses = null;
    elsewhere.recorded = null;
    el('import-cancel').hidden = true;
    el('import-amount').hidden = true;
    endProgress(job);
  }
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

// An import from elsewhere that a closed page left midway: its staged points go, and the status
// line says which file to import again (the days it wrote stay, whole; the same file finishes).
async function forgetInterrupted() {
  const { jobs, marker } = await stagedWork();
  const held = new Set(navigator.locks ? (await navigator.locks.query()).held.map((lock) => lock.name) : []);
  const left = jobs.filter((job) => !held.has('wayloom-import-' + job));
  const stopped = marker && !held.has('wayloom-import-' + marker.job) ? marker : null;
  if (!left.length && !stopped) return;
  await forgetImport(left);
  if (stopped) say('가져오기가 중간에 멈췄습니다 · ' + stopped.file + ' 파일을 다시 가져오면 나머지를 마저 가져옵니다.');
}

// Whether a chosen file is for this import: anything but a ZIP, or a ZIP of Google's Semantic
// Location History; any other ZIP is the phone's record archive.
async function fromElsewhere(file) {
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  if (head[0] !== 0x50 || head[1] !== 0x4b || (head[2] !== 3 && head[2] !== 5)) return true;
  try {
    return (await listZip(file)).some((entry) => isSemanticName(entry.name));
  } catch {
    return false;  // the archive import says what is wrong with it
  }
}

async function chooseFile() {
  const input = el('zip');
  const file = input.files[0];
  if (!file) return;
  try {
    if (await fromElsewhere(file)) await importElsewhere(file);
    else await importArchive(file);
  } finally {
    input.value = '';
  }
}

// In the browser the transfer button picks a file; the import runs once one is chosen.
function wireImport() {
  el('transfer').textContent = '기록 가져오기';
  el('transfer').addEventListener('click', () => el('zip').click());
  el('zip').addEventListener('change', chooseFile);
  el('import-cancel').addEventListener('click', () => elsewhere.running?.controller.abort());
  forgetInterrupted().catch(() => {});
}
