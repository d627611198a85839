// Shows the day in `shown`. With `added`, the points a poll brought at the end of the shown
// day: only their rows are made, and the rows before them stay as they are.
function render(added = null) {
  const { points, table } = shown;
  el('count').textContent = points.length
    ? shown.date + ' · ' + points.length.toLocaleString() + '개 지점' + (shown.sources ? sourcesText(shown.sources) : '')
    : NO_RECORDS;
  el('download').hidden = !shown.workbook;
  el('rows').parentNode.setAttribute('aria-rowcount', points.length + 1);
  if (!added) {
    // A day shown anew is a new table: no row keeps focus, as none would were it made whole.
    el('rows').replaceChildren();
    Object.assign(table, { from: 0, to: 0, lost: -1, time: seoulClocks(), filling: null });
  }
  shown.half.fill(added);
  announce(DAY_SHOWN, { added });
  showPoint(points.length ? Math.min(Math.max(shown.selected, 0), points.length - 1) : -1, false);
}

// The table holds the rows of points from..to - 1: the rows it holds already stay, the others
// are made or taken out. Whether any was made.
function holdRows(from, to) {
  const body = el('rows');
  const table = shown.table;
  const made = from < to && (from < table.from || to > table.to);
  const active = document.activeElement;
  const focused = body.contains(active) ? pointOf(active.closest('tr')) : -1;
  if (from >= table.to || to <= table.from) {
    body.replaceChildren(makeRows(from, to));
  } else {
    for (let i = table.from; i < from; i++) body.firstChild.remove();
    for (let i = to; i < table.to; i++) body.lastChild.remove();
    if (from < table.from) body.prepend(makeRows(from, table.from));
    if (to > table.to) body.append(makeRows(table.to, to));
  }
  Object.assign(table, { from, to });
  keepFocus(focused);
  return made;
}

// A time button keeps focus while its row is scrolled away and back, as if the row had stayed,
// unless the user has put focus elsewhere meanwhile (on another row, or anywhere but on nothing).
function keepFocus(focused) {
  const table = shown.table;
  if (focused >= 0) table.lost = rowOf(focused) ? -1 : focused;
  else if (document.activeElement && document.activeElement !== document.body) table.lost = -1;
  const row = rowOf(table.lost);
  if (row) row.cells[0].firstChild.focus({ preventScroll: true });
}

function makeRows(from, to) {
  const { points, table, selected } = shown;
  const rows = document.createDocumentFragment();
  for (let i = from; i < to; i++) rows.append(pointRow(points[i], table.time(points[i].ms), i));
  if (selected >= from && selected < to) rows.children[selected - from].setAttribute('aria-current', 'true');
  return rows;
}

// Browser mode: a long day's rows go into the table a share at a time, one a task, each made as
// it goes in, the first at once: the day shows as soon as its first share is made (10,000 rows
// made at once would hold the page for a fifth of a second), and the browser lays them out a
// share a frame (10,000 new rows in one frame hold it for a quarter of a second). A newer day
// shown meanwhile ends it. Whoever needs a row not yet in puts the rest in at once (fillRest).
async function fillTable() {
  const { table, points } = shown;
  const filling = {};
  table.filling = filling;
  for (;;) {
    appendShare();
    if (table.to === points.length) return;
    await nextTask();
    if (table.filling !== filling) return;
  }
}

function appendShare() {
  const table = shown.table;
  const to = Math.min(shown.points.length, table.to + ROWS_PER_TASK);
  el('rows').append(makeRows(table.to, to));
  table.to = to;
}

function fillRest() {
  while (shown.table.to < shown.points.length) appendShare();
}

// One point's row: a copy of the empty row, its texts set as text, its place among the table's
// rows (the header is the first) told to assistive technology and to pointOf.
function pointRow(point, time, index) {
  const row = EMPTY_ROW.cloneNode(true);
  row.setAttribute('aria-rowindex', index + 2);
  const first = row.firstChild;
  first.firstChild.textContent = time;
  const region = first.nextSibling;
  region.textContent = point.region;
  region.nextSibling.textContent = point.road;
  row.lastChild.textContent = point.lot;
  if (point.near !== undefined) borrowedRow(row);
  return row;
}

// A row whose addresses a day from elsewhere borrowed from the nearest point of the phone's own
// records: set apart to the eye, and said before its addresses to assistive technology.
function borrowedRow(row) {
  row.className = 'borrowed';
  row.cells[1].prepend(Object.assign(document.createElement('span'), { className: 'aside', textContent: BORROWED + ' · ' }));
}

// The index of the point a row shows, and the row of a point when the table holds it.
function pointOf(row) {
  return Number(row.getAttribute('aria-rowindex')) - 2;
}

function rowOf(index) {
  const { from, to } = shown.table;
  return index >= from && index < to ? el('rows').children[index - from] : null;
}

// The table's two halves, one chosen at start for the page's mode: how each reads a day, fills
// the table with its rows, brings a row into it, and what it listens to.
const browserTable = {
  fetch: storedDay,
  fill: () => (shown.points.length > ROWS_PER_TASK ? fillTable() : holdRows(0, shown.points.length)),
  reveal: (index) => {
    fillRest();
    return rowOf(index);
  },
  wire: () => listen(CHANGED, ({ kind }) => kind !== CHANGE.INDEXED && kind !== CHANGE.NAMED && refresh()),
};

const phoneTable = {
  fetch: hostDay,
  fill: fillNearRows,
  reveal: revealRow,
  wire: wirePhoneTable,
};
