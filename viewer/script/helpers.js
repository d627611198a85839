/* ---- small helpers ---- */

const NO_ROOM = '저장 공간이 부족합니다.';

function el(id) {
  return document.getElementById(id);
}

// The status line shows the message said last. Each saying is numbered (statusLine.said), so
// that a job can tell whether its own message still stands, and leave whatever was said since.
const statusLine = { said: 0, empty: true };

function say(message) {
  el('status').textContent = message;
  statusLine.empty = !message;
  return ++statusLine.said;
}

function fail(message) {
  throw new Error(message);
}

// An error's message for the status line; the browser's own words for a full disk are not the
// user's language.
function causeOf(error) {
  return error.name === 'QuotaExceededError' ? NO_ROOM : error.message;
}

// Ends the current task, so the browser can paint and answer input in the middle of a long job.
function nextTask() {
  return new Promise((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done();
    channel.port2.postMessage(null);
  });
}

// A worker's script from the page's own code: its constants (crossing as JSON text), the
// functions it runs (as their source), then the call that starts it.
function workerScript(constants, functions, start) {
  return Object.entries(constants).map(([name, value]) => 'const ' + name + ' = ' + JSON.stringify(value) + ';\n').join('')
    + functions.map(String).join('\n') + '\n' + start + ';\n';
}

// A worker running `script`, with stop(), which ends it and lets its address go; null where the
// browser makes none.
function scriptWorker(script) {
  let url = '';
  try {
    url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
    const worker = new Worker(url);
    return {
      worker,
      stop() {
        worker.terminate();
        URL.revokeObjectURL(url);
      },
    };
  } catch {
    if (url) URL.revokeObjectURL(url);
    return null;
  }
}

// After the next frame is painted.
function afterPaint() {
  return new Promise((done) => requestAnimationFrame(() => nextTask().then(done)));
}

// Hands a blob to the browser as a download; the address outlives the start of the download.
function saveFile(blob, name) {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(address), 2000);
}

// The calendar date n days after a YYYY-MM-DD date (before it when n is negative).
function addDays(date, n) {
  return new Date(Date.parse(date + 'T00:00:00Z') + n * 86400000).toISOString().slice(0, 10);
}

function paragraph(text) {
  const p = document.createElement('p');
  p.textContent = text;
  return p;
}

// The page's parts talk one way, through announcements on this one target: the store tells what
// changed, the tabs which tab shows, the day view which day and point it shows. A part placed
// earlier announces; parts placed later listen (in their wire…()), and none calls a later one.
const news = new EventTarget();

function announce(name, detail = {}) {
  news.dispatchEvent(new CustomEvent(name, { detail }));
}

function listen(name, hear) {
  news.addEventListener(name, (event) => hear(event.detail));
}

// The bar beside the status line shows while any long job runs (imports, building the search
// index); its label and value are those of the job that reported last. A job is any object. It
// moves at most five times a second: every change is a frame to render, and beside a shown day
// of many rows a frame is not free.
const progress = { jobs: new Set(), moved: 0 };

function showProgress(job, label, share) {
  const bar = el('import-progress');
  const fresh = !progress.jobs.has(job);
  progress.jobs.add(job);
  if (!fresh && !bar.hidden && performance.now() - progress.moved < 200) return;
  progress.moved = performance.now();
  bar.setAttribute('aria-label', label);
  bar.value = share;
  bar.hidden = false;
}

function endProgress(job) {
  progress.jobs.delete(job);
  el('import-progress').hidden = progress.jobs.size === 0;
}
