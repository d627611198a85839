// Functions run inside the page (passed to page.evaluate) for the import
// benchmark: the actions it times (armAction, from the toolkit) and the
// baseline doing only the unavoidable work.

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
