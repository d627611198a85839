/* ---- the year grid ---- */

// A year at a glance: its recorded days as a grid of weeks, its totals and its months, all from
// the day digests (searchIndex), never from the days themselves. The tab opens where the history
// is: on the year of the date field when that year holds a stored day, else on the newest year
// that does; a year without a day says so in one line, and a store without days says only that.
const yearView = {
  year: 0,   // the year shown
};
const WEEKDAYS = ['일', '월', '화', '수', '목', '금', '토'];
const kilometreText = new Intl.NumberFormat('ko-KR', { minimumFractionDigits: 1, maximumFractionDigits: 1 });

// One decimal, as the day's summary line rounds it, with digit grouping.
function kilometres(metres) {
  return kilometreText.format(metres / 1000) + ' km';
}

function yearSpan() {
  return [yearView.year + '-01-01', yearView.year + '-12-31'];
}

// The year to open on, from the date field and the stored dates.
function openingYear() {
  const year = shown.chosen.slice(0, 4);
  const held = browsing.dates.some((d) => d.startsWith(year + '-'));
  return Number(held ? year : browsing.dates.at(-1).slice(0, 4));
}

// The tab shows the year chosen (or, with `again`, the one it shows) once the index is loaded.
// The heading names the year at once: the tab is never shown with an empty heading meanwhile.
async function showYear(again = false) {
  const none = !browsing.dates.length;
  el('overview-empty').hidden = !none;
  el('year-view').hidden = none;
  if (none) return;
  if (!again || !yearView.year) yearView.year = openingYear();
  el('year-title').textContent = yearView.year + '년';
  try {
    await loadIndex();
  } catch (error) {
    el('year-totals').textContent = '기록 조회 실패 · ' + error.message;
    return;
  }
  drawYear();
}

// The chosen date moved to another year while the tab is shown: the tab follows it.
function followYear({ date }) {
  const year = Number(date.slice(0, 4));
  if (tabs.current === 'overview' && year && searchIndex.digests && browsing.dates.length) {
    yearView.year = year;
    drawYear();
  }
}

// To the nearest year before or after the shown one that holds a stored day.
function turnYear(step) {
  const { year } = yearView;
  const date = step < 0 ? browsing.dates.findLast((d) => d < year + '-01-01') : browsing.dates.find((d) => d > year + '-12-31');
  if (!date) return;
  yearView.year = Number(date.slice(0, 4));
  drawYear();
}

function drawYear() {
  const { year } = yearView;
  const [from, to] = yearSpan();
  const days = [];
  for (const digest of searchIndex.digests.values()) if (digest.date >= from && digest.date <= to) days.push(digest);
  days.sort((a, b) => (a.date < b.date ? -1 : 1));
  el('year-title').textContent = year + '년';
  el('year-before').disabled = !(browsing.dates[0] < from);
  el('year-after').disabled = !(browsing.dates.at(-1) > to);
  el('year-totals').textContent = days.length ? yearTotals(days) : year + '년에는 기록한 날이 없습니다.';
  el('year-body').hidden = !days.length;
  const { done, total } = searchIndex;
  el('year-note').hidden = !total;
  el('year-note').textContent = total ? '검색 색인을 만드는 중이라 ' + done + '/' + total + '일만 보여 줍니다.' : '';
  const limits = quartiles(days);
  drawGrid(days, limits);
  drawLegend(days.length ? limits : null);
  drawMonths(days);
}

function yearTotals(days) {
  let metres = 0;
  let far = null;
  for (const day of days) {
    metres += day.metres;
    if (!far || day.metres > far.metres) far = day;
  }
  const line = '기록한 날 ' + days.length + '일 · 총 ' + kilometres(metres);
  return far ? line + ' · 가장 멀리 이동한 날 ' + far.date + ' (' + kilometres(far.metres) + ')' : line;
}

// The distances at which a quarter, half and three quarters of the year's days went no
// further; a day's step is one more than the number of them it passes.
function quartiles(days) {
  const sorted = days.map((day) => day.metres).sort((a, b) => a - b);
  return [1, 2, 3].map((k) => sorted[Math.max(0, Math.ceil(k * sorted.length / 4) - 1)]);
}

function stepOf(metres, limits) {
  return 1 + limits.filter((limit) => metres > limit).length;
}

// Weeks as columns from Sunday to Saturday; each stored day a button named by its date,
// distance and points, shaded by its step; the grid is one tab stop (moveInYear).
function drawGrid(days, limits) {
  const { year } = yearView;
  const byDate = new Map(days.map((day) => [day.date, day]));
  const first = year + '-01-01';
  const length = (Date.UTC(year + 1, 0, 1) - Date.UTC(year, 0, 1)) / 86400000;
  const lead = new Date(Date.UTC(year, 0, 1)).getUTCDay();
  const weeks = Math.ceil((lead + length) / 7);
  const rows = WEEKDAYS.map((name) => {
    const row = document.createElement('tr');
    row.append(Object.assign(document.createElement('th'), { scope: 'row', textContent: name }));
    return row;
  });
  const months = [];  // [month, weeks] of the header: a week goes under the month of its first day in the year
  for (let cell = 0; cell < weeks * 7; cell++) {
    const day = cell - lead;
    const date = day >= 0 && day < length ? addDays(first, day) : '';
    rows[cell % 7].append(yearCell(date, byDate.get(date), limits));
    if (cell % 7 === 0) {
      const month = Number(addDays(first, Math.max(0, day)).slice(5, 7));
      if (months.at(-1)?.[0] === month) months.at(-1)[1] += 1;
      else months.push([month, 1]);
    }
  }
  const head = [document.createElement('td')];
  for (const [month, span] of months) {
    head.push(Object.assign(document.createElement('th'), { scope: 'col', colSpan: span, textContent: month + '월' }));
  }
  el('year-weeks').replaceChildren(...head);
  el('year-days').replaceChildren(...rows);
  el('year-grid').setAttribute('aria-label', year + '년 기록한 날');
  const { chosen } = shown;
  const active = chosen.startsWith(year + '-') ? chosen : days.at(-1)?.date ?? first;
  makeActive(dayTarget(active));
  dayTarget(chosen)?.setAttribute('aria-current', 'date');
}

function yearCell(date, digest, limits) {
  const cell = document.createElement('td');
  if (!date) return cell;
  cell.dataset.date = date;
  if (digest) {
    const name = date + ' · ' + kilometres(digest.metres) + ' · ' + digest.count.toLocaleString() + '개 지점';
    const button = Object.assign(document.createElement('button'), { type: 'button', tabIndex: -1, title: name });
    button.className = 'step-' + stepOf(digest.metres, limits);
    button.setAttribute('aria-label', name);
    cell.append(button);
  } else {
    cell.className = 'day';
    cell.tabIndex = -1;
    cell.setAttribute('aria-label', date);
  }
  return cell;
}

// What takes the focus for a date of the grid: its button, or the cell of a day without record.
function dayTarget(date) {
  const cell = date && el('year-days').querySelector('td[data-date="' + date + '"]');
  return cell ? cell.querySelector('button') || cell : null;
}

// The grid's one tab stop.
function makeActive(target) {
  if (!target) return;
  for (const other of el('year-days').querySelectorAll('[tabindex="0"]')) other.tabIndex = -1;
  target.tabIndex = 0;
}

function drawLegend(limits) {
  const ranges = limits ? [kilometres(limits[0]) + ' 이하', kilometres(limits[0]) + ' – ' + kilometres(limits[1]),
    kilometres(limits[1]) + ' – ' + kilometres(limits[2]), kilometres(limits[2]) + ' 초과'] : [];
  el('year-legend').replaceChildren(...ranges.map((text, k) => {
    const item = document.createElement('li');
    item.append(Object.assign(document.createElement('span'), { className: 'step-' + (k + 1) }), text);
    return item;
  }));
}

// Each month's distance as a bar, and the same numbers as a table to read and copy.
function drawMonths(days) {
  const months = Array.from({ length: 12 }, () => ({ days: 0, metres: 0 }));
  for (const day of days) {
    const month = months[Number(day.date.slice(5, 7)) - 1];
    month.days += 1;
    month.metres += day.metres;
  }
  const most = Math.max(1, ...months.map((month) => month.metres));
  el('month-bars').replaceChildren(...months.map((month, k) => {
    const bar = document.createElement('div');
    bar.title = (k + 1) + '월 · ' + kilometres(month.metres);
    const fill = document.createElement('span');
    fill.style.height = (85 * month.metres / most) + '%';
    bar.append(fill, (k + 1) + '월');
    return bar;
  }));
  el('month-rows').replaceChildren(...months.map((month, k) => {
    const row = document.createElement('tr');
    row.append(Object.assign(document.createElement('th'), { scope: 'row', textContent: (k + 1) + '월' }),
      Object.assign(document.createElement('td'), { textContent: month.days + '일' }),
      Object.assign(document.createElement('td'), { textContent: kilometres(month.metres) }));
    return row;
  }));
}

function chooseYearDay(event) {
  const button = event.target.closest('button');
  if (!button) return;
  showDate(button.parentNode.dataset.date);
  changeTab('route');
}

// The grid pattern's keys: ↑ ↓ a day, ← → a week, Home and End the week's first and last day
// (with Ctrl, the year's), within the year.
function moveInYear(event) {
  const cell = event.target.closest('td[data-date]');
  if (!cell || event.altKey || event.metaKey) return;
  const date = cell.dataset.date;
  const weekday = cell.parentNode.sectionRowIndex;
  const [first, last] = yearSpan();
  const ctrl = event.ctrlKey;
  let to = {
    ArrowUp: addDays(date, -1), ArrowDown: addDays(date, 1), ArrowLeft: addDays(date, -7), ArrowRight: addDays(date, 7),
    Home: ctrl ? first : addDays(date, -weekday), End: ctrl ? last : addDays(date, 6 - weekday),
  }[event.key];
  if (to === undefined || (ctrl && event.key.startsWith('Arrow'))) return;
  event.preventDefault();
  if (!event.key.startsWith('Arrow')) to = to < first ? first : to > last ? last : to;
  if (to < first || to > last) return;
  const target = dayTarget(to);
  makeActive(target);
  target.focus();
}

// A cell or button the user reached by other means (a click) becomes the tab stop.
function followFocus(event) {
  if (event.target.closest('td[data-date]')) makeActive(event.target);
}

// The tab shows its year when it opens, and again when the stored days or their digests change.
function wireYearGrid() {
  el('overview').hidden = false;
  listen(TAB_SHOWN, ({ name }) => name === 'overview' && showYear());
  for (const name of [DATES_READ, INDEX_BUILT]) listen(name, () => tabs.current === 'overview' && showYear(true));
  el('year-before').addEventListener('click', () => turnYear(-1));
  el('year-after').addEventListener('click', () => turnYear(1));
  el('year-days').addEventListener('click', chooseYearDay);
  el('year-days').addEventListener('keydown', moveInYear);
  el('year-days').addEventListener('focusin', followFocus);
  listen(DATE_CHOSEN, followYear);
}
