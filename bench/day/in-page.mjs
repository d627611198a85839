// Functions run inside the viewer page by page.evaluate. Each times one thing
// a user does, from its start until the next frame has been painted, so the
// figures are what the user waits for.

// Installed before the page script: waiting for the next painted frame, and
// for a condition on the page. A message posted from inside a frame's
// animation callback is handled only after that frame's rendering.
export function installBench() {
  window.__bench = {
    nextPaint: () => new Promise((done) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done();
      channel.port2.postMessage(0);
    })),
    // The page's own queued work done: a new day leaves a notice per row to hand out.
    settled: () => new Promise((done) => requestIdleCallback(() => done(), { timeout: 3000 })),
    until: (test) => new Promise((done) => {
      if (test()) return done();
      const seen = new MutationObserver(() => {
        if (!test()) return;
        seen.disconnect();
        done();
      });
      seen.observe(document.body, { subtree: true, childList: true, characterData: true });
    }),
  };
}

// A change of the date field to `date`, as the user makes it, until that day is on screen.
export async function timeDateChange(date) {
  const field = document.getElementById('date');
  const count = document.getElementById('count');
  await window.__bench.nextPaint();
  const t0 = performance.now();
  field.value = date;
  field.dispatchEvent(new Event('change'));
  await window.__bench.until(() => count.textContent.startsWith(date));
  await window.__bench.nextPaint();
  const took = performance.now() - t0;
  await window.__bench.settled();
  return { took, count: count.textContent };
}

// The floor: the same rows built with createElement and textContent, times
// formatted with one Intl.DateTimeFormat, into a fragment that is never inserted.
export function timeFloor(points) {
  const format = new Intl.DateTimeFormat('ko-KR', {
    timeZone: 'Asia/Seoul', hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit',
  });
  const t0 = performance.now();
  const rows = document.createDocumentFragment();
  for (const p of points) {
    const row = document.createElement('tr');
    const cell = document.createElement('td');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = format.format(p.ms);
    cell.append(button);
    row.append(cell);
    for (const text of [p.region, p.road, p.lot]) {
      const td = document.createElement('td');
      td.textContent = text;
      row.append(td);
    }
    rows.append(row);
  }
  return performance.now() - t0;
}

// A press of the time button of row `index` (the last row when -1, after
// scrolling the table to its end), until the selection is painted.
export async function timeSelect(index) {
  const rows = document.getElementById('rows');
  const row = rows.rows[index < 0 ? rows.rows.length + index : index];
  row.scrollIntoView({ block: 'nearest' });
  await window.__bench.nextPaint();
  await window.__bench.nextPaint();
  const t0 = performance.now();
  row.cells[0].firstElementChild.click();
  await window.__bench.nextPaint();
  const took = performance.now() - t0;
  if (row.getAttribute('aria-current') !== 'true') throw new Error('the row was not selected');
  return took;
}

// A click on the map right on point `index` (the map provider's fake, which
// the page sees as the provider), until the selection is painted.
export async function timePick(index) {
  const point = shown.points[index];
  const offset = mapView.map.getProjection().fromCoordToOffset(new naver.maps.LatLng(point.lat, point.lon));
  await window.__bench.nextPaint();
  const t0 = performance.now();
  window.__naver.clickMap(offset.x, offset.y);
  await window.__bench.nextPaint();
  const took = performance.now() - t0;
  if (shown.selected !== index) throw new Error(`the pick selected ${shown.selected}, not ${index}`);
  return took;
}

// One phone-mode poll, as the page's timer makes it, until its result is painted.
export async function timePoll() {
  await window.__bench.nextPaint();
  const t0 = performance.now();
  await refresh();
  await window.__bench.nextPaint();
  return performance.now() - t0;
}

// A poll that brings the shown day with one point more, as a recording host
// answers, until its result is painted.
export async function timePollAdding(date) {
  const before = shown.points.length;
  window.__host.addPoint(date);
  await window.__bench.nextPaint();
  const t0 = performance.now();
  await refresh();
  await window.__bench.nextPaint();
  const took = performance.now() - t0;
  if (shown.points.length !== before + 1) throw new Error(`the poll showed ${shown.points.length} points, not ${before + 1}`);
  return took;
}

// The day's summary and stays alone, on the day shown.
export function timeStory() {
  const t0 = performance.now();
  tellStory();
  return performance.now() - t0;
}

// With the calendar open: listing the stored dates and drawing the month, then
// one step to the next recorded day without the day's own refresh.
export async function timeBrowsing(from) {
  if (el('calendar').hidden) toggleCalendar();
  const t0 = performance.now();
  await readStoredDates();
  const listed = performance.now() - t0;
  el('date').value = from;
  followDate();
  const t1 = performance.now();
  el('date').value = neighbourDate(1);
  followDate();
  const stepped = performance.now() - t1;
  if (el('month-days').querySelectorAll('button').length === 0) throw new Error('the calendar shows no recorded day');
  return { listed, stepped, dates: browsing.dates.length };
}

// A phone host answering from fixed texts. A real bridge hands over a new
// string on every call, so each answer is a separate copy of the same text;
// addPoint(date) makes the host record one more point on that day.
export function installHost({ texts, copies, key = '' }) {
  const made = Object.fromEntries(Object.entries(texts).map(([date, text]) => [date,
    Array.from({ length: copies }, () => JSON.stringify(JSON.parse(text)))]));
  const added = {};
  let calls = 0;
  // A bridge's string arrives whole: the joined one is flattened here, as a copy would be.
  const answer = (date) => {
    const text = made[date][calls++ % copies];
    if (!added[date]) return text;
    const joined = text.slice(0, -1) + added[date] + ']';
    joined.charCodeAt(joined.length >> 1);
    return joined;
  };
  window.__host = {
    addPoint(date) {
      const last = JSON.parse(made[date][0]).at(-1);
      const count = (added[date] || '').split('{').length;
      added[date] = (added[date] || '') + ',' + JSON.stringify({ ...last, ms: last.ms + count * 1000 });
    },
  };
  window.WayloomApp = {
    options: () => JSON.stringify({ enabled: true, key }),
    records: (date) => (made[date] ? answer(date) : '[]'),
    configure() {}, settings() {}, enabled() {}, export() {},
  };
}
