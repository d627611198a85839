// Functions run inside the viewer page by page.evaluate. Each times one thing
// a user does, from its start until the frame that shows its result has been
// painted, so the figures are what the user waits for. They use the timing
// helpers of toolkit/bench-page.mjs, installed before the page script.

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
  const { took } = await window.__bench.framed(() => row.cells[0].firstElementChild.click());
  if (row.getAttribute('aria-current') !== 'true') throw new Error('the row was not selected');
  return took;
}

// A click on the map right on point `index` (the map provider's fake, which
// the page sees as the provider), until the selection is painted.
export async function timePick(index) {
  const point = shown.points[index];
  const offset = mapView.map.getProjection().fromCoordToOffset(new naver.maps.LatLng(point.lat, point.lon));
  await window.__bench.nextPaint();
  const { took } = await window.__bench.framed(() => window.__naver.clickMap(offset.x, offset.y));
  if (shown.selected !== index) throw new Error(`the pick selected ${shown.selected}, not ${index}`);
  return took;
}

// One phone-mode poll, as the page's timer makes it, until its result is painted.
export async function timePoll() {
  await window.__bench.nextPaint();
  return (await window.__bench.framed(refresh)).took;
}

// A poll that brings the shown day with one point more, as a recording host
// answers, until its result is painted.
export async function timePollAdding(date) {
  const before = shown.points.length;
  window.__host.addPoint(date);
  await window.__bench.nextPaint();
  const { t0, took } = await window.__bench.framed(refresh);
  if (shown.points.length !== before + 1) throw new Error(`the poll showed ${shown.points.length} points, not ${before + 1}`);
  return { took, longest: await window.__bench.longestSince(t0) };
}

// The table scrolled to its end, as a user's finger takes it there, and a press of the last
// row's time button, until the selection is painted.
export async function timeSelectScrolled() {
  const box = document.querySelector('.scroll');
  box.scrollTop = box.scrollHeight;
  await window.__bench.nextPaint();
  await window.__bench.nextPaint();
  const row = document.getElementById('rows').lastElementChild;
  const last = shown.points.length - 1;
  const { t0, took } = await window.__bench.framed(() => row.cells[0].firstElementChild.click());
  if (row.getAttribute('aria-current') !== 'true' || shown.selected !== last) throw new Error('the last row was not selected');
  return { took, longest: await window.__bench.longestSince(t0) };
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
  followDate(from);
  const t1 = performance.now();
  followDate(neighbourDate(1));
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
