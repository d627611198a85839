// Runs inside the page (pass it to page.evaluate): writes day records straight
// into the page's database, as an import leaves them. Used by the tests and the
// day benchmark; a day without workbook bytes gets a small stand-in blob.
export async function putDays({ list, type }) {
  const db = await new Promise((done, fail) => {
    const open = indexedDB.open('wayloom', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('days', { keyPath: 'date' });
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  const tx = db.transaction('days', 'readwrite');
  for (const d of list) {
    tx.objectStore('days').put({ date: d.date, points: d.points, workbook: new Blob([d.workbook ?? d.date], { type }) });
  }
  await new Promise((done, fail) => { tx.oncomplete = done; tx.onabort = () => fail(tx.error); });
  db.close();
}
