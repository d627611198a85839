/* ---- the day view ---- */

// The day on screen, and what it was made from. The day view owns the date field: it announces
// DATE_CHOSEN when a date is chosen there (detail: { date }), DAY_SHOWN when it has shown a day
// (detail: { added }, the points a poll added, else null) and POINT_SHOWN when it has selected a
// point (detail: { index, pan }; every shown day selects one, or none): browsing, the year grid,
// the story, the drawing, the map and the day's buttons follow.
const DATE_CHOSEN = 'date-chosen';
const DAY_SHOWN = 'day-shown';
const POINT_SHOWN = 'point-shown';
const shown = {
  chosen: '',        // the date chosen in the date field, whose day shows or is on its way
  date: '',          // the date whose points are shown
  half: null,        // the table's half for this mode (browserTable, phoneTable), chosen at start
  points: [],        // its route points
  selected: -1,      // index of the selected point
  workbook: null,    // its workbook blob (browser mode)
  sources: null,     // the sources of a day brought from elsewhere, which has no workbook
  text: '[]',        // JSON text of `points`, once a refresh of the same day needed it (else null)
  hostText: null,    // the bridge's own text of the day, so a poll that only adds points is found without parsing it all
  detailText: '',    // JSON of what the detail shows, so an unchanged point is not announced again
  requestId: 0,      // refresh counter: only the newest refresh may show its result
  loading: null,     // the newest refresh
  table: {
    from: 0, to: 0,  // the points whose rows the table holds: all in browser mode, those near the view in phone mode
    time: null,      // the day's clock texts (seoulClocks)
    // Browser mode only:
    filling: null,   // the putting in of a long day's rows a share a task, while it goes on (fillTable)
    // Phone mode only:
    heights: [],     // each point's row height in px once laid out, else 0
    laidOut: 0,      // how many rows have a height, and their sum:
    sum: 0,          // their mean is the guess for the others
    guess: 40,       // the height of a row not laid out
    lost: -1,        // the point whose time button had focus when its row was taken out, till focus goes elsewhere
    top: 0,          // the point whose row is at the top of the view (under the header)
    into: 0,         // how far into that row the view begins, px
    header: 0,       // the header row's height, px
    width: 0,        // the table's width when the heights were measured
  },
};

const ROWS_PER_TASK = 2500;                 // table rows made in one task
const BORROWED = '가까운 기록의 주소';

// A table row without texts, copied for every point: one copy costs less than making its parts.
const EMPTY_ROW = document.createElement('tr');
EMPTY_ROW.append(document.createElement('td'), document.createElement('td'), document.createElement('td'), document.createElement('td'));
EMPTY_ROW.firstChild.append(Object.assign(document.createElement('button'), { type: 'button' }));

// The one writer of the date field: shows the day of `date` and says so. The promise is the
// refresh's, so whoever chose the date can wait for its day.
function showDate(date) {
  el('date').value = date;
  return dateChosen();
}

// The date field holds a new date, written by showDate or by the user.
function dateChosen() {
  shown.chosen = el('date').value;
  const loading = refresh();
  announce(DATE_CHOSEN, { date: shown.chosen });
  return loading;
}

// Shows the chosen date's day; the result is also kept in shown.loading, so whoever changed the
// date can wait for its day.
function refresh() {
  shown.loading = loadDay();
  return shown.loading;
}

async function loadDay() {
  const id = ++shown.requestId;
  try {
    const date = shown.chosen;
    readOptions();
    labelToggle();
    const { found, book, raw, added, sources = null } = await shown.half.fetch(date, () => id === shown.requestId);
    if (id !== shown.requestId) return;
    if (found === null) fail('기록 파일을 확인해 주세요.');
    shown.hostText = raw;
    if (shown.date === date && shown.workbook === book && String(shown.sources) === String(sources) && !added && samePoints(found)) return;
    if (shown.date !== date) shown.selected = 0;
    Object.assign(shown, { date, points: found, text: null, workbook: book, sources });
    render(added);
  } catch (error) {
    if (id === shown.requestId) say('기록 조회 실패 · ' + error.message);
  }
}

// The day's points and its workbook, from the day store; none is read for a refresh that a newer
// one overtook (`current()`), as when an import's write is told just before it shows its newest day.
async function storedDay(date, current) {
  const day = date ? await getDay(date, current) : undefined;
  if (!day) return { found: [], book: null };
  return { found: day.points, book: day.workbook || null, sources: day.sources };
}

// The day's points from the bridge, with its own text (raw) and, when that is the shown day's
// text with points added at the end, those points (added): only they are parsed.
function hostDay(date) {
  const raw = host.app.records(date);
  if (date === shown.date && raw === shown.hostText) return { found: shown.points, book: null, raw };
  const added = date === shown.date ? addedPoints(shown.hostText, raw) : null;
  if (added) return { found: shown.points.concat(added), book: null, raw, added };
  return { found: JSON.parse(raw), book: null, raw };
}

// Whether fetched points are those shown: the very same, or the same JSON text. The shown
// day's text is written out only when a refresh of the same day asks, so showing a day costs
// none. (A workbook read from the store is a new object every time, so a day that has one is
// always shown afresh and never gets here.)
function samePoints(found) {
  if (found === shown.points) return true;
  shown.text ??= JSON.stringify(shown.points);
  return JSON.stringify(found) === shown.text;
}

// The points that `after`, a host's text of a day, adds at the end of `before`, its text of the
// same day shown now; null when `after` is anything else, even the same points written apart.
// The earlier points are then the very same text, so they need no parsing.
function addedPoints(before, after) {
  const end = typeof before === 'string' && typeof after === 'string' ? before.lastIndexOf(']') : -1;
  if (end < 0 || after.substring(0, end) !== before.substring(0, end)) return null;
  const rest = /^\s*,/.exec(after.slice(end));
  if (!rest) return null;
  try {
    const added = JSON.parse('[' + after.slice(end + rest[0].length));
    return Array.isArray(added) && added.length ? added : null;
  } catch {
    return null;  // the whole text is parsed then, and fails with the browser's own message
  }
}

// " · Google 타임라인", " · GPX": where a day came from, when not from the phone app.
function sourcesText(sources) {
  return sources.map((source) => ' · ' + SOURCE_NAMES[source]).join('');
}
