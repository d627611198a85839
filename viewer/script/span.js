/* ---- the range's routes ---- */

// The routes of many days drawn at once, from the day outlines, never from the days themselves:
// a range of dates (the shown year until another is chosen) on its own map when the provider is
// there, else on a schematic; and the places of its stays. The outlines a range needs are kept in
// memory without the vertices ranked below COARSE, which no drawing at a coarser scale shows; a
// drawing finer than that reads the range's outlines whole.
const spanView = {
  outlines: new Map(),  // date -> { date, digest, outline, box }: kept while the day keeps that digest
  keeping: false,       // the outlines of all stored days are being read
  drawing: 0,           // counter of range drawings: only the newest shows its result
  span: null,           // the range drawn: { first, last, dates, entries, frame }
  traces: [],           // each day of it as drawn, in pixels: { date, xy, runs }, oldest first
  place: null,          // how degrees became those pixels: x = x0 + lon * kx, y = y0 - lat * ky
  canvas: null,         // the range's schematic, while it shows one
  map: null,            // the range's own map, once made
  lines: [],            // polylines on it
  fittedTo: '',         // the range the map was last fitted to
};
const COARSE = 1e-4;             // degrees, about 10 m
const SPAN_SIZE = [1000, 560];   // the range schematic's canvas, in pixels
const PICK_RADIUS = 10;          // pixels: how near a day's line a click must come to pick it
const MAP_VERTICES = 5;          // vertices handed to the range map per pixel of its width, at most

// With the tab: the range's routes (the year, until another range is chosen), then the outlines
// of every stored day kept in the background; again after the stored days change. The routes
// draw once the year's grid has painted: the tab shows at once, its routes a frame later.
async function showSpan() {
  if (!browsing.dates.length) return;
  const [from, to] = yearSpan();
  el('span-month').disabled = !browsing.dates.some((d) => d >= from && d <= to);
  el('span-all').disabled = false;
  if (spanView.map) naver.maps.Event.trigger(spanView.map, 'resize');
  try {
    await loadIndex();
  } catch {
    return;  // the year grid says why
  }
  await afterPaint();
  await (el('span-first').value && el('span-last').value ? drawSpan() : setSpan(yearSpan()));
  keepAllOutlines();
}

// Once the tab has drawn, the outlines of every stored day are kept in the background, a year's
// worth at a time, newest first, so that a longer range is drawn without waiting for the store.
async function keepAllOutlines() {
  if (spanView.keeping) return;
  spanView.keeping = true;
  try {
    const dates = newestFirst();
    for (let at = 0; at < dates.length; at += 365) {
      await keptOutlines(dates.slice(at, at + 365).reverse());
      await nextTask();
    }
  } catch {
    // what could not be read now is read when a range needs it
  } finally {
    spanView.keeping = false;
  }
}

// The latest month of the shown year that holds a stored day.
function monthSpan() {
  const [from, to] = yearSpan();
  const latest = browsing.dates.findLast((d) => d >= from && d <= to);
  const [year, month] = latest.split('-').map(Number);
  return [latest.slice(0, 8) + '01', latest.slice(0, 8) + new Date(Date.UTC(year, month, 0)).getUTCDate()];
}

function allSpan() {
  return [browsing.dates[0], browsing.dates.at(-1)];
}

function setSpan([first, last]) {
  el('span-first').value = first;
  el('span-last').value = last;
  return drawSpan();
}

// Every day of the range at once: on the range map when the provider is there, otherwise on a
// schematic of the range; and the places of its stays.
async function drawSpan() {
  const id = ++spanView.drawing;
  const [first, last] = [el('span-first').value, el('span-last').value];
  if (!first || !last) return;
  if (first > last) {
    el('span-count').textContent = '기간 끝은 기간 시작 이후로 지정해 주세요.';
    return;
  }
  try {
    await loadIndex();
    const dates = newestFirst().filter((date) => date >= first && date <= last).reverse();
    const entries = await keptOutlines(dates);
    if (id !== spanView.drawing) return;
    spanView.span = { first, last, dates, entries, frame: frameOf(entries) };
    showHaunts(dates);
    tellSpan(id, mapLoaded() && !mapView.failed ? await drawSpanOnMap(id) : await drawSpanOffline(id));
  } catch (error) {
    if (id !== spanView.drawing) return;
    el('span-count').textContent = '경로 조회 실패 · ' + error.message;
    spanView.traces = [];
  }
}

// "N일 · 경로 M개 · 지점 K개": the days, and the lines and points drawn of them.
function tellSpan(id, counted) {
  if (!counted || id !== spanView.drawing) return;
  const days = spanView.span.dates.length;
  el('span-count').textContent = days ? days.toLocaleString() + '일 · 경로 ' + counted.lines.toLocaleString()
    + '개 · 지점 ' + counted.points.toLocaleString() + '개' : '이 기간에는 기록이 없습니다.';
}

// The kept outlines of these dates, read from the store where missing or out of date.
async function keptOutlines(dates) {
  const wanted = new Map();
  for (const date of dates) {
    const digest = searchIndex.digests.get(date);
    if (spanView.outlines.get(date)?.digest !== digest) wanted.set(date, digest);
  }
  if (wanted.size) {
    for (const outline of await readOutlines([...wanted.keys()])) {
      spanView.outlines.set(outline.date, { date: outline.date, digest: wanted.get(outline.date), ...keptOutline(outline) });
    }
  }
  return dates.map((date) => spanView.outlines.get(date)).filter(Boolean);
}

// Outlines of these dates (in order): many at once in one read of their whole span, a few one by one.
async function readOutlines(dates) {
  if (dates.length <= 16) return getByDate(OUTLINES, dates);
  const wanted = new Set(dates);
  const all = await readStore((store) => store.getAll(IDBKeyRange.bound(dates[0], dates.at(-1))), OUTLINES);
  return all.filter((outline) => wanted.has(outline.date));
}

// An outline without its vertices ranked COARSE or less (a run's ends are always kept), and
// the box of the whole route in degrees.
function keptOutline(whole) {
  const { lon, lat, rank, runs, lon0, lat0 } = unpackOutline(whole);
  let [minX, maxX, minY, maxY, n] = [Infinity, -Infinity, Infinity, -Infinity, 0];
  for (let i = 0; i < lon.length; i++) {
    minX = Math.min(minX, lon[i]); maxX = Math.max(maxX, lon[i]);
    minY = Math.min(minY, lat[i]); maxY = Math.max(maxY, lat[i]);
    if (rank[i] > COARSE) n += 1;
  }
  const outline = { lon0, lat0, runs: new Uint32Array(runs.length), lon: new Float32Array(n), lat: new Float32Array(n),
    rank: new Float32Array(n) };
  for (let i = 0, k = 0, r = 0; i < lon.length; i++) {
    if (r < runs.length && runs[r] === i) outline.runs[r++] = k;
    if (rank[i] > COARSE) [outline.lon[k], outline.lat[k], outline.rank[k], k] = [lon[i], lat[i], rank[i], k + 1];
  }
  return { outline, box: [lon0 + minX, lon0 + maxX, lat0 + minY, lat0 + maxY] };
}

// The range's outlines whole, for a drawing finer than the kept ones go.
async function wholeOutlines() {
  return (await readOutlines(spanView.span.dates)).map((outline) => ({ date: outline.date, outline: unpackOutline(outline) }));
}

// West, east, south and north bounds of the range's routes, in degrees.
function frameOf(entries) {
  const frame = [Infinity, -Infinity, Infinity, -Infinity];
  for (const { box } of entries) {
    frame[0] = Math.min(frame[0], box[0]); frame[1] = Math.max(frame[1], box[1]);
    frame[2] = Math.min(frame[2], box[2]); frame[3] = Math.max(frame[3], box[3]);
  }
  return frame;
}

// Each day's route as drawn at d degrees to the pixel: the vertices ranked above d, which stay
// within a pixel of the route, placed in pixels by `place`; its runs by their first vertex.
function traceDays(entries, d, { kx, ky, x0, y0 }) {
  return entries.map(({ date, outline: o }) => {
    let n = 0;
    for (let i = 0; i < o.rank.length; i++) if (o.rank[i] > d) n += 1;
    const xy = new Float64Array(2 * n);
    const runs = new Uint32Array(o.runs.length);
    const [bx, by] = [x0 + o.lon0 * kx, y0 - o.lat0 * ky];
    for (let i = 0, k = 0, r = 0; i < o.rank.length; i++) {
      if (r < o.runs.length && o.runs[r] === i) runs[r++] = k;
      if (o.rank[i] > d) [xy[2 * k], xy[2 * k + 1], k] = [bx + o.lon[i] * kx, by - o.lat[i] * ky, k + 1];
    }
    return { date, xy, runs };
  });
}

// The entries to draw at d degrees to the pixel: the kept ones, or where they fall short, the whole.
async function entriesAt(d) {
  const { entries } = spanView.span;
  return d >= COARSE || !entries.length ? entries : wholeOutlines();
}

// The range on a schematic of its own, north up, degrees alike on both axes (as the day's).
async function drawSpanOffline(id) {
  const [width, height] = SPAN_SIZE;
  const { frame } = spanView.span;
  const scale = Math.min((width - 40) / Math.max(frame[1] - frame[0], 1e-6), (height - 40) / Math.max(frame[3] - frame[2], 1e-6));
  const place = { kx: scale, ky: scale, x0: width / 2 - (frame[0] + frame[1]) / 2 * scale, y0: height / 2 + (frame[2] + frame[3]) / 2 * scale };
  const entries = await entriesAt(1 / scale);
  if (id !== spanView.drawing) return null;
  forgetSpanMap();
  if (!spanView.canvas) {
    spanView.canvas = Object.assign(document.createElement('canvas'), { width, height });
    spanView.canvas.setAttribute('role', 'img');
    spanView.canvas.setAttribute('aria-label', '기간 경로 모식도');
  }
  if (spanView.canvas.parentNode !== el('span-map')) el('span-map').replaceChildren(spanView.canvas);
  Object.assign(spanView, { traces: traceDays(entries, 1 / scale, place), place });
  return paintSpan(spanView.canvas.getContext('2d'), spanView.traces);
}

// All lines in one path, stroked once, a pixel wide (which the canvas draws much faster than any
// wider line where many lines overlap); a run of one vertex is a dot.
function paintSpan(g, traces) {
  const [width, height] = SPAN_SIZE;
  g.fillStyle = '#e6eee5';
  g.fillRect(0, 0, width, height);
  const lines = new Path2D();
  const dots = new Path2D();
  let [runs, points] = [0, 0];
  for (const { xy, runs: starts } of traces) {
    points += xy.length / 2;
    runs += starts.length;
    for (let r = 0; r < starts.length; r++) {
      const [from, to] = [starts[r], r + 1 < starts.length ? starts[r + 1] : xy.length / 2];
      if (to - from === 1) {
        dots.moveTo(xy[2 * from] + 1.5, xy[2 * from + 1]);
        dots.arc(xy[2 * from], xy[2 * from + 1], 1.5, 0, 2 * Math.PI);
        continue;
      }
      lines.moveTo(xy[2 * from], xy[2 * from + 1]);
      for (let i = from + 1; i < to; i++) lines.lineTo(xy[2 * i], xy[2 * i + 1]);
    }
  }
  g.strokeStyle = g.fillStyle = '#247752';
  g.lineWidth = 1;
  g.stroke(lines);
  g.fill(dots);
  return { lines: runs, points };
}

function forgetSpanMap() {
  for (const line of spanView.lines) line.setMap(null);
  Object.assign(spanView, { map: null, lines: [], fittedTo: '' });
}

// The range on a map of its own, fitted to the range once per range; the lines are made again
// whenever the scale changes (the fit, the user's zoom).
async function drawSpanOnMap(id) {
  const maps = naver.maps;
  if (!spanView.map) {
    const area = el('span-map');
    area.replaceChildren();
    spanView.canvas = null;
    const map = new maps.Map(area, { center: new maps.LatLng(36.29, 128.28), zoom: 12 });
    spanView.map = map;
    map.setMapTypeId(maps.MapTypeId[mapView.type]);
    maps.Event.addListener(map, 'idle', () => {
      const id = spanView.drawing;
      if (spanView.map !== map || !spanView.place || Math.abs(mapScale()[0] / spanView.place.kx - 1) <= 0.01) return;
      drawSpanOnMap(id).then((counted) => tellSpan(id, counted));
    });
  }
  const { first, last, entries, frame } = spanView.span;
  const fit = first + ':' + last + ':' + entries.length;
  if (entries.length && fit !== spanView.fittedTo) {
    spanView.fittedTo = fit;
    const bounds = new maps.LatLngBounds();
    bounds.extend(new maps.LatLng(frame[2], frame[0]));
    bounds.extend(new maps.LatLng(frame[3], frame[1]));
    spanView.map.fitBounds(bounds, { top: 32, right: 32, bottom: 32, left: 32 });
  }
  const [kx, ky] = mapScale();
  const place = { kx, ky, x0: -frame[0] * kx, y0: frame[3] * ky };
  const drawn = await entriesAt(1 / kx);
  if (id !== spanView.drawing || !spanView.map) return null;
  const traces = traceDays(drawn, 1 / kx, place);
  const budget = Math.max(2, Math.floor(MAP_VERTICES * el('span-map').clientWidth));
  const lines = thinLines(traces, budget, (frame[1] - frame[0]) * kx, (frame[3] - frame[2]) * ky);
  for (const line of spanView.lines) line.setMap(null);
  spanView.lines = lines.map((path) => {
    const line = new maps.Polyline({ map: spanView.map, path: path.map(([x, y]) => new maps.LatLng((place.y0 - y) / ky, (x - place.x0) / kx)),
      strokeColor: '#10a06c', strokeWeight: 3, clickable: true });
    maps.Event.addListener(line, 'click', (event) => pickDay(place.x0 + event.coord.lng() * kx, place.y0 - event.coord.lat() * ky));
    return line;
  });
  Object.assign(spanView, { traces, place });
  return { lines: lines.length, points: lines.reduce((sum, path) => sum + path.length, 0) };
}

// Pixels per degree of longitude and of latitude on the range map now, around the range's middle.
function mapScale() {
  const { frame } = spanView.span;
  const projection = spanView.map.getProjection();
  const [lat, lon] = [(frame[2] + frame[3]) / 2, (frame[0] + frame[1]) / 2];
  const at = projection.fromCoordToOffset(new naver.maps.LatLng(lat, lon));
  const east = projection.fromCoordToOffset(new naver.maps.LatLng(lat, lon + 0.01));
  const north = projection.fromCoordToOffset(new naver.maps.LatLng(lat + 0.01, lon));
  return [Math.abs(east.x - at.x) / 0.01, Math.abs(north.y - at.y) / 0.01];
}

// The lines handed to the map, within a budget of vertices however many days overlap: the
// days' runs as drawn, newest first, each piece handed over only where it shows something the
// pieces before it did not. Pixels are taken in square cells; a segment whose every cell lies
// within a cell of what is handed over already is left out. While the pieces still pass the
// budget, the cells double. Each line is a list of [x, y] pixels.
function thinLines(traces, budget, width, height) {
  for (let cell = Math.max(1, Math.ceil(Math.sqrt(width * height / 4e6))); ; cell *= 2) {
    const lines = coverLines(traces, cell, width, height, budget);
    if (lines) return lines;
  }
}

// The lines within the budget at this cell size, or null.
function coverLines(traces, cell, width, height, budget) {
  const [columns, rows] = [Math.ceil(width / cell) + 3, Math.ceil(height / cell) + 3];
  const covered = new Uint8Array(columns * rows);
  // Visits the cells a segment crosses (from pixel a to b): stops early, answering true, when visit does.
  const walk = (xy, a, b, visit) => {
    const [ax, ay] = [xy[2 * a] / cell + 1, xy[2 * a + 1] / cell + 1];
    const [dx, dy] = [xy[2 * b] / cell + 1 - ax, xy[2 * b + 1] / cell + 1 - ay];
    const steps = Math.ceil(Math.max(Math.abs(dx), Math.abs(dy))) + 1;
    for (let s = 0; s <= steps; s++) {
      const cx = Math.min(columns - 2, Math.max(1, Math.floor(ax + dx * s / steps)));
      const cy = Math.min(rows - 2, Math.max(1, Math.floor(ay + dy * s / steps)));
      if (visit(cy * columns + cx)) return true;
    }
    return false;
  };
  const fresh = (at) => !covered[at];
  const cover = (at) => {
    for (const step of [-columns - 1, -columns, -columns + 1, -1, 0, 1, columns - 1, columns, columns + 1]) covered[at + step] = 1;
  };
  const lines = [];
  let vertices = 0;
  for (let t = traces.length - 1; t >= 0; t--) {
    const { xy, runs } = traces[t];
    for (let r = 0; r < runs.length; r++) {
      const to = r + 1 < runs.length ? runs[r + 1] : xy.length / 2;
      let line = null;
      for (let i = runs[r]; i + 1 < to; i++) {
        if (walk(xy, i, i + 1, fresh)) {
          line ||= [[xy[2 * i], xy[2 * i + 1]]];
          line.push([xy[2 * i + 2], xy[2 * i + 3]]);
          walk(xy, i, i + 1, cover);
        } else if (line) {
          lines.push(line);
          vertices += line.length;
          line = null;
        }
      }
      if (line) {
        lines.push(line);
        vertices += line.length;
      }
      if (vertices > budget) return null;
    }
  }
  return lines;
}

// The day whose drawn line passes nearest a pixel, within PICK_RADIUS; the newest wins a tie.
function nearestDay(x, y) {
  let best = '';
  let bestDistance = PICK_RADIUS;
  for (let t = spanView.traces.length - 1; t >= 0; t--) {
    const { date, xy, runs } = spanView.traces[t];
    for (let r = 0; r < runs.length; r++) {
      const to = r + 1 < runs.length ? runs[r + 1] : xy.length / 2;
      for (let i = runs[r]; i < to; i++) {
        const distance = pixelsToSegment(xy, x, y, i, i + 1 < to ? i + 1 : i);
        if (distance < bestDistance) [best, bestDistance] = [date, distance];
      }
    }
  }
  return best;
}

function pixelsToSegment(xy, x, y, a, b) {
  const [ax, ay, dx, dy] = [xy[2 * a], xy[2 * a + 1], xy[2 * b] - xy[2 * a], xy[2 * b + 1] - xy[2 * a + 1]];
  const length = dx * dx + dy * dy;
  const t = length ? Math.min(1, Math.max(0, ((x - ax) * dx + (y - ay) * dy) / length)) : 0;
  return Math.hypot(x - ax - t * dx, y - ay - t * dy);
}

// A picked line shows its day as a date change does.
function pickDay(x, y) {
  const date = nearestDay(x, y);
  if (!date) return;
  showDate(date);
  changeTab('route');
}

function pickOnSchematic(event) {
  const canvas = spanView.canvas;
  if (!canvas || event.target !== canvas) return;
  const box = canvas.getBoundingClientRect();
  pickDay((event.clientX - box.left) * canvas.width / box.width, (event.clientY - box.top) * canvas.height / box.height);
}

function wireSpan() {
  listen(TAB_SHOWN, ({ name }) => name === 'overview' && showSpan());
  for (const name of [DATES_READ, INDEX_BUILT]) listen(name, () => tabs.current === 'overview' && showSpan());
  for (const id of ['span-first', 'span-last']) el(id).addEventListener('change', drawSpan);
  el('span-month').addEventListener('click', () => setSpan(monthSpan()));
  el('span-year').addEventListener('click', () => setSpan(yearSpan()));
  el('span-all').addEventListener('click', () => setSpan(allSpan()));
  el('span-map').addEventListener('click', pickOnSchematic);
}
