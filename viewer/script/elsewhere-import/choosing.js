// An import from elsewhere that a closed page left midway: its staged points go, and the status
// line says which file to import again (the days it wrote stay, whole; the same file finishes).
async function forgetInterrupted() {
  const { jobs, marker } = await stagedWork();
  const held = new Set(navigator.locks ? (await navigator.locks.query()).held.map((lock) => lock.name) : []);
  const left = jobs.filter((job) => !held.has(importLock(job)));
  const stopped = marker && !held.has(importLock(marker.job)) ? marker : null;
  if (!left.length && !stopped) return;
  await forgetImport(left);
  if (stopped) say('가져오기가 중간에 멈췄습니다 · ' + stopped.file + ' 파일을 다시 가져오면 나머지를 마저 가져옵니다.');
}

async function chooseFiles() {
  const input = el('zip');
  const files = [...input.files];
  if (!files.length) return;
  try {
    await importFiles(files);
  } finally {
    input.value = '';
  }
}

// Files dropped anywhere on the page import as if they were chosen together.
function dropFiles(event) {
  const files = [...(event.dataTransfer?.files ?? [])];
  if (!files.length) return;
  event.preventDefault();
  importFiles(files);
}

function allowDrop(event) {
  if (!event.dataTransfer?.types.includes('Files')) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
}

// In browser mode the transfer button picks files, and files can be dropped on the page; the
// import runs once they are chosen.
function wireImport() {
  el('transfer').textContent = '기록 가져오기';
  el('transfer').addEventListener('click', () => el('zip').click());
  el('zip').addEventListener('change', chooseFiles);
  document.addEventListener('dragover', allowDrop);
  document.addEventListener('drop', dropFiles);
  el('import-cancel').addEventListener('click', () => elsewhere.running?.controller.abort());
  forgetInterrupted().catch(() => {});
}
