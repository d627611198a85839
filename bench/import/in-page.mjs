// Functions run inside the page (passed to page.evaluate): each waits for the
// user's action (a file chosen, a button pressed) and times from that moment
// to the end of its work.

// A user's action on the real page, timed from its event on the control `id`
// (the import's change on #zip, the backup's click on #backup) to the status
// line's final message, matched by the source of `done`; meanwhile the JS heap
// is sampled and the longest task the main thread ran is noted (the page
// cannot paint during one).
export function armAction({ id, event, done }) {
  const status = document.getElementById('status');
  const final = new RegExp(done);
  window.__run = new Promise((resolve) => {
    let started = 0;
    let peak = performance.memory.usedJSHeapSize;
    let longest = 0;
    const tasks = new PerformanceObserver((list) => {
      for (const task of list.getEntries()) if (task.startTime >= started) longest = Math.max(longest, task.duration);
    });
    tasks.observe({ type: 'longtask' });
    const sample = () => { peak = Math.max(peak, performance.memory.usedJSHeapSize); };
    const timer = setInterval(sample, 5);
    // Capturing on the window runs before the page's own handler on the control.
    const begin = (e) => {
      if (e.target.id !== id) return;
      started = performance.now();
      window.removeEventListener(event, begin, true);
    };
    window.addEventListener(event, begin, true);
    new MutationObserver((_, observer) => {
      const text = status.textContent;
      if (!final.test(text)) return;
      const ms = performance.now() - started;
      sample();
      clearInterval(timer);
      observer.disconnect();
      // Long tasks are reported after they end: the last one, the refresh, a frame later.
      requestAnimationFrame(() => setTimeout(() => {
        for (const task of tasks.takeRecords()) if (task.startTime >= started) longest = Math.max(longest, task.duration);
        tasks.disconnect();
        resolve({ ms, text, peak, longest });
      }, 50));
    }).observe(status, { childList: true, characterData: true, subtree: true });
  });
}

export const IMPORT = { id: 'zip', event: 'change', done: '일의 기록을 확인했습니다\\.$|^가져오기 실패' };
export const BACKUP = { id: 'backup', event: 'click', done: '개 파일로 백업했습니다\\.$|^백업 실패' };

// A baseline doing only the unavoidable work on the same file: read it,
// inflate every kept entry (with DecompressionStream, or fflate when
// `library`), parse each route file, then put the days in one transaction.
// The entries' places are given, and the database is opened beforehand.
export async function armBaseline({ entries, library }) {
  const input = Object.assign(document.createElement('input'), { type: 'file', id: 'bench-file', hidden: true });
  document.body.append(input);
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open('bench', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('days', { keyPath: 'date' });
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const inflate = async (data, size) => {
    if (library) return fflate.inflateSync(data, { out: new Uint8Array(size) });
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    writer.write(data).catch(() => {});
    writer.close().catch(() => {});
    return new Uint8Array(await new Response(stream.readable).arrayBuffer());
  };
  window.__run = new Promise((resolve, reject) => {
    input.addEventListener('change', async () => {
      const started = performance.now();
      try {
        const bytes = new Uint8Array(await input.files[0].arrayBuffer());
        const read = performance.now();
        const kept = new Map();
        for (const e of entries) {
          const data = bytes.subarray(e.start, e.end);
          kept.set(e.name, e.method === 0 ? data : await inflate(data, e.size));
        }
        const inflated = performance.now();
        const decoder = new TextDecoder('utf-8', { fatal: true });
        const type = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
        const days = [];
        for (const [name, data] of kept) {
          if (!name.startsWith('routes/')) continue;
          const file = JSON.parse(decoder.decode(data));
          days.push({ date: file.date, points: file.points, workbook: new Blob([kept.get(`excel/Wayloom_${file.date}.xlsx`)], { type }) });
        }
        const parsed = performance.now();
        await new Promise((done, fail) => {
          const tx = db.transaction('days', 'readwrite');
          for (const day of days) tx.objectStore('days').put(day);
          tx.oncomplete = done;
          tx.onabort = () => fail(tx.error);
        });
        const stored = performance.now();
        const phases = { read: read - started, inflate: inflated - read, parse: parsed - inflated, store: stored - parsed };
        resolve({ ms: stored - started, days: days.length, phases });
      } catch (e) {
        reject(e);
      }
    }, { once: true });
  });
}
