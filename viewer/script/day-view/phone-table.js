/* In phone mode the table holds the rows near its view: the view and as much again above and
   below it, so a fling finds its rows made. The rest of the day is room above and below them
   (the body's padding), as high as its rows were when laid out, or as the mean row when not yet.
   Rows wrap on a narrow screen and an address may take more lines, so each row is measured once
   laid out. The view is held as the row at its top and how far into it: when rows above turn
   out taller or shorter than guessed, the table scrolls by as much, so what is seen stays put.
   A poll's rows come below it, so it stays put then too. */
const POLL_MS = 5000;

const NEAR = 1;  // views' height of rows made above and below the view

// A day shown anew starts with no row laid out; a poll's points join the rows not laid out.
function fillNearRows(added) {
  const { table, points } = shown;
  if (!added) Object.assign(table, { heights: [], laidOut: 0, sum: 0 });
  while (table.heights.length < points.length) table.heights.push(0);
  fillView();
}

function fillView(remeasure = false) {
  const { table, points } = shown;
  const box = el('rows').closest('.scroll');
  // The box grows with its rows up to its greatest height, which a long day fills.
  const view = Math.max(box.clientHeight, parseFloat(getComputedStyle(box).maxHeight) || 0) - table.header;
  if (table.top >= points.length) Object.assign(table, { top: Math.max(0, points.length - 1), into: 0 });
  // Rows measured otherwise than guessed may leave the view short of rows or with too many.
  // Only new rows are measured (or all, when the width changed): a scroll within the rows made
  // and a poll adding rows below them lay nothing out before the frame does.
  let changed = true;
  for (let pass = 0; pass < 3 && changed; pass++) {
    const made = holdRows(...rowsAround(view));
    padRows();
    changed = (made || remeasure) && measureRows();
    remeasure = false;
  }
  if (changed) padRows();
  const y = heightOf(0, table.top) + table.into;
  if (Math.abs(box.scrollTop - y) >= 1) box.scrollTop = y;
}

// The room above and below the rows the table holds, as high as their rows.
function padRows() {
  const { from, to } = shown.table;
  el('rows').style.padding = heightOf(0, from) + 'px 0 ' + heightOf(to, shown.points.length) + 'px';
}

// The points whose rows are near a view of this height.
function rowsAround(view) {
  const { table, points } = shown;
  let from = table.top;
  for (let above = table.into; from > 0 && above < NEAR * view; from--) above += rowHeight(from - 1);
  let to = table.top;
  for (let below = -table.into; to < points.length && below < (1 + NEAR) * view; to++) below += rowHeight(to);
  return [from, to];
}

function rowHeight(index) {
  return shown.table.heights[index] || shown.table.guess;
}

function heightOf(from, to) {
  let sum = 0;
  for (let i = from; i < to; i++) sum += rowHeight(i);
  return sum;
}

// Notes the height of every row the table holds, and the mean of all noted as the guess for
// the others; whether any row's height changed. A table not laid out (a tab hides it) notes none.
function measureRows() {
  const table = shown.table;
  let changed = false;
  for (const row of el('rows').children) {
    const height = row.getBoundingClientRect().height;
    const i = pointOf(row);
    if (!height || height === table.heights[i]) continue;
    changed ||= Math.abs(height - rowHeight(i)) > 0.01;
    if (table.heights[i]) table.sum -= table.heights[i];
    else table.laidOut++;
    table.sum += height;
    table.heights[i] = height;
  }
  if (table.laidOut) table.guess = table.sum / table.laidOut;
  return changed;
}

// The user scrolled the table: the row now at the top of its view, and the rows near it.
function followScroll() {
  const { table, points } = shown;
  let into = el('rows').closest('.scroll').scrollTop;
  let top = 0;
  for (; top < points.length - 1 && into >= rowHeight(top); top++) into -= rowHeight(top);
  Object.assign(table, { top, into });
  fillView();
}

// The header row changed size: the table's width changed (a phone turned, another tab), and
// every row's height may have with it; or a tab that hid the table shows it again.
function followWidth([{ contentRect }]) {
  const table = shown.table;
  if (!contentRect.width) return;
  if (table.width && contentRect.width !== table.width) {
    // The view begins as far into its top row as it did, in share of the row's new height.
    const share = table.into / rowHeight(table.top);
    table.heights.fill(0);
    Object.assign(table, { laidOut: 0, sum: 0 });
    const row = rowOf(table.top);
    if (row) table.into = share * row.getBoundingClientRect().height;
  }
  Object.assign(table, { width: contentRect.width, header: contentRect.height });
  fillView(true);
}

// A point's row, once the table holds it: scrolled to the nearest edge of the view when it did not.
function revealRow(index) {
  if (!rowOf(index)) {
    const box = el('rows').closest('.scroll');
    const top = heightOf(0, index);
    box.scrollTop = top < box.scrollTop ? top : top + rowHeight(index) - (box.clientHeight - shown.table.header);
    followScroll();
  }
  return rowOf(index);
}

// The phone's records are polled; the table follows its scrolling, its width and focus.
function wirePhoneTable() {
  setInterval(refresh, POLL_MS);
  const box = el('rows').closest('.scroll');
  box.classList.add('windowed');
  box.addEventListener('scroll', followScroll, { passive: true });
  document.addEventListener('focusin', () => { shown.table.lost = -1; });
  new ResizeObserver(followWidth).observe(el('rows').previousElementSibling);
}
