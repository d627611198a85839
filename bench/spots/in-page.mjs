// Functions run inside the viewer page by page.evaluate for the benchmark of the days at a spot.
// The page's bench helpers (nextPaint, until, longestSince) come from toolkit/bench-page.mjs's
// installBench.

// Installed before the page script: the moment of every download the page starts (its link's
// click, which then does nothing: the file is not wanted, only the time it was ready).
export function watchDownloads() {
  window.__saved = [];
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function clicked() {
    if (!this.download) return click.call(this);
    window.__saved.push([performance.now(), this.download]);
  };
}

// "이곳에 있었던 날" for a spot, pressed as in a point's detail (the button put there for it), with
// nothing of the store read before and no answer shown yet (the day's table on screen, where the
// answer will push it): until its first line and first days are painted, and until every day and
// the months are; then "CSV로 저장", until its file is ready. Each with the longest task or frame
// since its start.
export async function timeSpot({ lat, lon }) {
  forgetVisitTiles();
  closeVisits();
  const detail = document.getElementById('detail');
  detail.hidden = false;
  detail.append(spotButton(lat, lon));
  const count = document.getElementById('visits-count');
  const days = document.getElementById('visit-days');
  const months = document.getElementById('visit-months-rows');
  count.textContent = '';
  await window.__bench.nextPaint();
  const t0 = performance.now();
  detail.lastChild.click();
  const listed = () => days.querySelectorAll('[role="listitem"]').length;
  await window.__bench.until(() => count.textContent.startsWith('반경 ') && (listed() || count.textContent.includes(' 0일')));
  await window.__bench.nextPaint();
  const first = performance.now() - t0;
  const total = Number(/ (\d+)일 · /.exec(count.textContent)[1]);
  await window.__bench.until(() => listed() === total && months.children.length > 0);
  await window.__bench.nextPaint();
  const whole = performance.now() - t0;
  const longest = await window.__bench.longestSince(t0);
  detail.lastChild.remove();

  await window.__bench.nextPaint();
  const saved = window.__saved.length;
  const t1 = performance.now();
  document.getElementById('visits-csv').click();
  while (window.__saved.length === saved) await new Promise((done) => setTimeout(done, 1));
  const csv = window.__saved.at(-1)[0] - t1;
  const csvLongest = await window.__bench.longestSince(t1);
  return { first, whole, csv, longest: Math.max(longest, csvLongest), days: total, said: count.textContent };
}
