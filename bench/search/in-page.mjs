// Functions run inside the viewer page by page.evaluate for the search
// benchmark. Each times what a user waits for: from the input event to the
// results painted, from the store's upgrade to the last digest written, from
// pressing delete or restore to the store having done it.

// Installed before the page script: every status text with the moment it
// appeared, and every long task, from the start.
export function watchPage() {
  window.__watch = { statuses: [], tasks: [] };
  new PerformanceObserver((list) => window.__watch.tasks.push(...list.getEntries().map((t) => [t.startTime, t.duration])))
    .observe({ type: 'longtask', buffered: true });
  new MutationObserver(() => {
    const status = document.getElementById('status');
    const text = status && status.textContent;
    const seen = window.__watch.statuses;
    if (status && text !== seen.at(-1)?.[1]) seen.push([performance.now(), text]);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// How long building the index took: from its first status line to its last, with the longest
// task in between.
export async function timeIndexBuilt() {
  const { statuses, tasks } = window.__watch;
  await new Promise((done, fail) => {
    const check = () => {
      const last = statuses.at(-1)?.[1] ?? '';
      if (last === '검색 색인을 모두 만들었습니다.') done();
      else if (/실패|닫아 주세요|새로 고쳐/.test(last)) fail(new Error(`the index was not built: ${last}`));
      else setTimeout(check, 50);
    };
    check();
  });
  const start = statuses.find(([, t]) => t.startsWith('검색 색인을 만드는 중입니다'))[0];
  const end = statuses.find(([, t]) => t === '검색 색인을 모두 만들었습니다.')[0];
  const longest = Math.max(0, ...tasks.filter(([at]) => at >= start && at <= end).map(([, d]) => d));
  return { took: end - start, longest };
}

// Reading and parsing every stored day once, the way the index builder reads them (the page's
// own getDays, in batches), and nothing else.
export async function timeReadAll() {
  const dates = await getDates();
  const started = performance.now();
  let points = 0;
  for (let at = 0; at < dates.length; at += 32) {
    for (const day of await getDays(dates.slice(at, at + 32))) points += day.points.length;
  }
  return { took: performance.now() - started, days: dates.length, points };
}

// One query typed into the box (an input event, as typing makes), until its results are painted.
export async function timeSearch(query) {
  const box = document.getElementById('query');
  const count = document.getElementById('results-count');
  box.value = '';
  box.dispatchEvent(new Event('input'));
  await window.__bench.until(() => document.getElementById('results').hidden);
  await window.__bench.nextPaint();
  const started = performance.now();
  box.value = query;
  box.dispatchEvent(new Event('input'));
  // The box was emptied, so the results show again only with this query's answer.
  await window.__bench.until(() => !document.getElementById('results').hidden);
  await window.__bench.nextPaint();
  return { took: performance.now() - started, said: count.textContent, heap: performance.memory.usedJSHeapSize };
}

// Moving the days of one year into the bin and back, each as the page does it, with the longest
// task; and, as the baseline, writing the same records into a database of their own.
export async function timeBinAndBack(year) {
  const dates = (await getDates()).filter((date) => date.startsWith(year));
  const days = await getDays(dates);
  const scratch = await new Promise((resolve, reject) => {
    const open = indexedDB.open('bench-write', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('days', { keyPath: 'date' });
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const timed = async (work) => {
    const tasks = [];
    const seen = new PerformanceObserver((list) => tasks.push(...list.getEntries().map((t) => t.duration)));
    seen.observe({ type: 'longtask' });
    const started = performance.now();
    const result = await work();
    const took = performance.now() - started;
    await new Promise((done) => setTimeout(done, 50));
    seen.disconnect();
    return { took, longest: Math.max(0, ...tasks), result };
  };
  const write = await timed(() => new Promise((resolve, reject) => {
    const tx = scratch.transaction('days', 'readwrite');
    for (const day of days) tx.objectStore('days').put(day);
    tx.oncomplete = resolve;
    tx.onabort = () => reject(tx.error);
  }));
  const binned = await timed(() => binDays(dates));
  const keys = await readStore((bin) => bin.getAllKeys(), BIN);
  const restored = await timed(() => restoreEntries(keys));
  scratch.close();
  return { days: dates.length, write, binned: { ...binned, result: binned.result.moved.length },
    restored: { ...restored, result: restored.result.restored.length } };
}

// The store's share of the disk, as the browser counts it.
export async function usage() {
  return (await navigator.storage.estimate()).usage;
}
