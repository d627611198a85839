// Functions run inside the page (passed to page.evaluate) for the benchmark of imports from
// elsewhere: its baselines, and the phone's own years written before the viewer opens.

// File inputs of the benchmark's own, one per file, through which the files reach the page.
export function addInputs(names) {
  for (const name of names) {
    document.body.append(Object.assign(document.createElement('input'), { type: 'file', id: `bench-${name}`, hidden: true }));
  }
}

// The days an import stored, kept in the page for the floors to write again (not timed): as days
// of points, as the page reads them (and as a route file holds a day), and as the store keeps
// them; fresh copies (objects read back from a store are slower to write again). Only the days
// brought from elsewhere: a store may hold the phone's own days beside them. Answers the number of
// points.
export async function keepStoredDays() {
  const imported = (await readStore((days) => days.getAll())).filter((day) => day.sources);
  const days = await getDays(imported.map((day) => day.date));
  window.__days = { points: JSON.parse(JSON.stringify(days)), stored: structuredClone(imported) };
  return days.reduce((n, day) => n + day.points.length, 0);
}

// The floor of an import: the file read whole and parsed at once, then the same days (`form`:
// 'points' or 'stored', see keepStoredDays) written in one transaction into a store of their own,
// opened beforehand.
export async function timeFloor({ name, form }) {
  const file = document.getElementById(`bench-${name}`).files[0];
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open(`bench-floor-${performance.now()}`, 1);
    open.onupgradeneeded = () => open.result.createObjectStore('days', { keyPath: 'date' });
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const started = performance.now();
  const value = JSON.parse(await file.text());
  const parsed = performance.now();
  await new Promise((resolve, reject) => {
    const tx = db.transaction('days', 'readwrite');
    for (const day of window.__days[form]) tx.objectStore('days').put(day);
    tx.oncomplete = resolve;
    tx.onabort = () => reject(tx.error);
  });
  const ms = performance.now() - started;
  db.close();
  return { ms, parse: parsed - started, members: Object.keys(value).length };
}

// The phone's own days from `first` to `last` read once, a hundred at a time: what any import
// that borrows their addresses must do at least. Answers how long it took and how many were read.
export async function timePhoneDays({ first, last }) {
  const hundred = (from, open) => readStore((days) => days.getAll(IDBKeyRange.bound(from, last, open), 100));
  const started = performance.now();
  let count = 0;
  for (let days = await hundred(first, false); days.length; days = days.at(-1).date < last ? await hundred(days.at(-1).date, true) : []) {
    count += days.length;
  }
  return { ms: performance.now() - started, count };
}

// JSON.parse of a whole file read at once, in megabytes a second.
export async function parseRate(name) {
  const file = document.getElementById(`bench-${name}`).files[0];
  const started = performance.now();
  JSON.parse(await file.text());
  return file.size / 1e6 / ((performance.now() - started) / 1000);
}

// The phone's own days, as the first version of the store keeps them (the viewer makes their
// digests when it opens): `count` days from `first`, `perDay` points each, walks around the
// places a phone owner goes to, each point with the address of its place.
export async function writeAppYears({ first, count, perDay, places, type }) {
  const rand = (() => {
    let a = 7;
    return () => {
      a = (a + 0x6d2b79f5) >>> 0;
      let t = Math.imul(a ^ (a >>> 15), 1 | a);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  })();
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open('wayloom', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('days', { keyPath: 'date' });
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const day0 = Date.parse(`${first}T00:00:00+09:00`);
  for (let d = 0; d < count; d += 100) {
    await new Promise((resolve, reject) => {
      const tx = db.transaction('days', 'readwrite');
      for (let k = d; k < Math.min(count, d + 100); k++) {
        const start = day0 + k * 86400000 + 7 * 3600000;
        const date = new Date(start + 9 * 3600000).toISOString().slice(0, 10);
        const points = [];
        for (let i = 0; i < perDay; i++) {
          const place = places[Math.floor(i / perDay * places.length)];
          const [dLat, dLon] = [(rand() - 0.5) * 0.001, (rand() - 0.5) * 0.001];
          // The building a point stands by: its address, as the phone looks it up, goes with where it is.
          const n = Math.floor((dLat + 0.0005) * 8000) * 8 + Math.floor((dLon + 0.0005) * 8000);
          points.push({ ms: start + i * 60000, lat: place.lat + dLat, lon: place.lon + dLon,
            region: place.region, road: `${place.road} ${n}`, lot: `${place.lot} ${100 + n}` });
        }
        tx.objectStore('days').put({ date, points, workbook: new Blob([date], { type }) });
      }
      tx.oncomplete = resolve;
      tx.onabort = () => reject(tx.error);
    });
  }
  db.close();
}
