// Functions run inside the viewer page by page.evaluate, each timing what a
// user does in the "한눈에 보기" tab from its start until the next frame is
// painted. The page's bench helpers (nextPaint, until) come from
// toolkit/bench-page.mjs's installBench.

// Opens the tab (on the year of the day shown) and waits until its range is
// drawn; answers how long that took (the first time, it loads every digest).
// Then waits for the outlines it reads in the background.
export async function openOverview() {
  el('span-count').textContent = '';
  const t0 = performance.now();
  changeTab('overview');
  await window.__bench.until(() => el('span-count').textContent !== '');
  await window.__bench.nextPaint();
  const took = performance.now() - t0;
  // The tab goes on to keep every day's outline in the background: let it finish first.
  while (spanView.keeping) await new Promise((done) => setTimeout(done, 20));
  return took;
}

// The tab opened again from the day's tab, as a press of "한눈에 보기", on the
// year of the day shown: until that year's grid, totals and months are painted.
// The routes follow on their own.
export async function timeOpeningAgain(year) {
  await window.__bench.nextPaint();
  el('span-count').textContent = '';
  const t0 = performance.now();
  el('overview').click();
  // Frame by frame until one shows that year (it is drawn at once once the digests are loaded).
  do await window.__bench.nextPaint();
  while (el('year-grid').getAttribute('aria-label') !== year + '년 기록한 날');
  const took = performance.now() - t0;
  await window.__bench.until(() => el('span-count').textContent !== '');
  while (spanView.keeping) await new Promise((done) => setTimeout(done, 20));
  return took;
}

// A press of "이전 해" or "다음 해" until the other year's grid, totals and months are painted.
export async function timeYearTurn(id) {
  const title = el('year-title').textContent;
  await window.__bench.nextPaint();
  const t0 = performance.now();
  el(id).click();
  await window.__bench.until(() => el('year-title').textContent !== title);
  await window.__bench.nextPaint();
  return { took: performance.now() - t0, title: el('year-title').textContent, cells: el('year-days').querySelectorAll('button').length };
}

// The range fields set to first..last, as a date change of one of them does, until the
// routes are painted. cold: the outlines kept in memory are forgotten first, so the
// range is read from the store as on its first drawing.
export async function timeSpan({ first, last, cold }) {
  if (cold) spanView.outlines.clear();
  await window.__bench.nextPaint();
  const t0 = performance.now();
  el('span-first').value = first;
  el('span-last').value = last;
  await drawSpan();
  await window.__bench.nextPaint();
  const took = performance.now() - t0;
  const vertices = spanView.map ? spanView.lines.reduce((sum, line) => sum + line.opts.path.length, 0) : null;
  return { took, count: el('span-count').textContent, width: el('span-map').clientWidth, vertices };
}

// Back to the day view, for the baseline date change.
export function showDayTab() {
  changeTab('route');
}
