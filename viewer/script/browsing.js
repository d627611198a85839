/* ---- browsing recorded days ---- */

// The dates of the stored days, read again after every change of the store; once they are read
// DATES_READ is announced, and the views of many days (the year, the range) follow.
const browsing = {
  dates: [],   // dates of the stored days, in order (browser mode)
  date: '',    // the date chosen in the day view, which stepping and the calendar start from
  month: '',   // YYYY-MM shown in the calendar
};
const DATES_READ = 'dates-read';

async function readStoredDates() {
  browsing.dates = await getDates();
  followDate(browsing.date);
  announce(DATES_READ);
}

// The date `step` (-1 or 1) away from the chosen date: the nearest stored date before or after
// it, or in phone mode, where the bridge lists no dates, the calendar day before or after. From
// an empty field the way back starts at the newest stored date (today in phone mode) and there
// is no way on. Empty when there is no such date.
function neighbourDate(step) {
  const current = browsing.date;
  if (!current) return step < 0 ? (host.app ? kst.format(Date.now()) : browsing.dates.at(-1) ?? '') : '';
  if (host.app) return addDays(current, step);
  let low = 0;  // the first stored date not before the current one
  for (let high = browsing.dates.length; low < high;) {
    const middle = (low + high) >> 1;
    if (browsing.dates[middle] < current) low = middle + 1;
    else high = middle;
  }
  const found = step < 0 ? browsing.dates[low - 1] : browsing.dates[browsing.dates[low] === current ? low + 1 : low];
  return found ?? '';
}

// Goes there as the user's own date change does.
function stepDay(step) {
  const date = neighbourDate(step);
  if (date) showDate(date);
}

// The step buttons and the calendar follow the chosen date.
function followDate(date) {
  browsing.date = date;
  if (date) browsing.month = date.slice(0, 7);
  el('previous-day').disabled = !neighbourDate(-1);
  el('next-day').disabled = !neighbourDate(1);
  drawCalendar();
}

function toggleCalendar() {
  const calendar = el('calendar');
  calendar.hidden = !calendar.hidden;
  el('calendar-toggle').setAttribute('aria-expanded', !calendar.hidden);
  drawCalendar();
}

function turnMonth(step) {
  const [year, month] = browsing.month.split('-').map(Number);
  browsing.month = new Date(Date.UTC(year, month - 1 + step, 1)).toISOString().slice(0, 7);
  drawCalendar();
}

// One month in weeks from Sunday: a day with a record is a button named by its date, the
// date shown is marked current.
function drawCalendar() {
  if (el('calendar').hidden || !browsing.month) return;
  const [year, month] = browsing.month.split('-').map(Number);
  const first = new Date(Date.UTC(year, month - 1, 1));
  const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const recorded = new Set(browsing.dates.filter((date) => date.startsWith(browsing.month + '-')));
  el('calendar-title').textContent = year + '년 ' + month + '월';
  el('calendar-count').textContent = '기록이 있는 날 ' + recorded.size + '일';
  const weeks = [];
  for (let cell = -first.getUTCDay(); cell < days; cell += 7) {
    const week = document.createElement('tr');
    for (let day = cell + 1; day <= cell + 7; day++) week.append(calendarCell(day, days, recorded));
    weeks.push(week);
  }
  el('month-days').replaceChildren(...weeks);
}

function calendarCell(day, days, recorded) {
  const cell = document.createElement('td');
  if (day < 1 || day > days) return cell;
  const date = browsing.month + '-' + String(day).padStart(2, '0');
  const mark = recorded.has(date) ? document.createElement('button') : cell;
  if (mark !== cell) {
    mark.type = 'button';
    mark.dataset.date = date;
    mark.setAttribute('aria-label', date + ' 기록');
    cell.append(mark);
  }
  mark.append(String(day));
  if (date === browsing.date) mark.setAttribute('aria-current', 'date');
  return cell;
}

function chooseCalendarDay(event) {
  const button = event.target.closest('button');
  if (button) showDate(button.dataset.date);
}

// "[" and "]" step to the previous and next recorded day, except while typing in a field or in
// the export dialog.
function stepByKey(event) {
  if ((event.key !== '[' && event.key !== ']') || event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.target.closest('input, textarea, select') || el('range').open) return;
  event.preventDefault();
  stepDay(event.key === '[' ? -1 : 1);
}

// In browser mode the stored dates are read at start (a store that cannot open is reported by
// the refresh) and after every change of the stored days.
function wireBrowsing() {
  el('calendar-toggle').hidden = Boolean(host.app);
  listen(DATE_CHOSEN, ({ date }) => followDate(date));
  if (!host.app) {
    readStoredDates().catch(() => {});
    listen(CHANGED, ({ kind }) => kind !== CHANGE.INDEXED && readStoredDates().catch(() => {}));
  }
  el('previous-day').addEventListener('click', () => stepDay(-1));
  el('next-day').addEventListener('click', () => stepDay(1));
  el('calendar-toggle').addEventListener('click', toggleCalendar);
  el('month-before').addEventListener('click', () => turnMonth(-1));
  el('month-after').addEventListener('click', () => turnMonth(1));
  el('month-days').addEventListener('click', chooseCalendarDay);
  document.addEventListener('keydown', stepByKey);
}
