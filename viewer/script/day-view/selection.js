// One listener for every time button in the table.
function pickRow(event) {
  const button = event.target.closest('button');
  if (button) choosePoint(pointOf(button.closest('tr')));
}

// The user chose a point from a list: the route comes into view, panned to it.
function choosePoint(index) {
  if (tabs.current === 'excel') changeTab('route');
  showPoint(index);
}

// Only the row at `selected` ever carries the mark (rows are made with it when they are that
// row's), so moving it touches two rows, however long the day.
function showPoint(index, pan = true) {
  rowOf(shown.selected)?.removeAttribute('aria-current');
  shown.selected = index;
  const point = shown.points[index];
  showDetail(point);
  if (point) rowOf(index)?.setAttribute('aria-current', 'true');
  announce(POINT_SHOWN, { index, pan });
}

// The detail is a live region: it is rewritten only when what it shows changes, so a poll
// that keeps the selected point does not make a screen reader repeat it. It names the named
// place the point lies within, and asks for the days at the point where they are kept.
function showDetail(point) {
  const texts = point ? [clock.format(point.ms), point.region, point.road, point.lot] : [];
  if (point?.near !== undefined) texts.push(BORROWED + ' · ' + point.near + ' m');
  const named = point ? nameAt(point.lat, point.lon) : null;
  if (named) texts.push('장소 · ' + named.name);
  const text = JSON.stringify([texts, point?.lat, point?.lon]);
  const detail = el('detail');
  detail.hidden = !point;
  if (text === shown.detailText) return;
  shown.detailText = text;
  detail.replaceChildren(...texts.map(paragraph), ...(point ? spotButtons(point.lat, point.lon) : []));
}

// On a time button, the arrows step to the neighbouring point and Home and End go to the first
// and last, without wrapping; focus and the view follow.
function moveByKey(event) {
  const button = event.target.closest('td button');
  const from = button ? pointOf(button.closest('tr')) : -1;
  const to = { ArrowDown: from + 1, ArrowUp: from - 1, Home: 0, End: shown.points.length - 1 }[event.key];
  if (from < 0 || to === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  if (to < 0 || to >= shown.points.length || to === from) return;
  showPoint(to);
  shown.half.reveal(to);
  rowOf(to).cells[0].firstChild.focus();
}

function downloadWorkbook() {
  saveFile(shown.workbook, 'Wayloom_' + shown.date + '.xlsx');
}

// The table's half is chosen once, for the page's mode: in the browser it follows the stored
// days, in the phone app the phone's records. (start() shows today's Seoul date once all is wired.)
function wireDayView() {
  shown.half = host.app ? phoneTable : browserTable;
  shown.half.wire();
  el('date').addEventListener('change', dateChosen);
  listen(NAMES_READ, () => showDetail(shown.points[shown.selected]));
  el('rows').addEventListener('click', pickRow);
  el('rows').addEventListener('keydown', moveByKey);
  el('download').addEventListener('click', downloadWorkbook);
}
