// Functions run inside the viewer page by page.evaluate for the search
// benchmark. Each times what a user waits for: from the input event to the
// results painted, from pressing delete or restore to the store having done it.
// (The store's upgrade, to the last digest written, is timed by toolkit/bench-page.mjs.)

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
