// The answer shows where the search's results show, in their place: its first line, a button for
// each day (newest first; picking one shows that day with its first point inside selected), the
// minutes by month, and the visit log as CSV. The days go into the list in groups of VISITS_GROUP,
// each a box that layout skips while it is out of view (a list of thousands of items laid out
// whole costs many times what making them does), each item a copy of one empty item (which costs
// less than making its parts). The first group, painted with the first line, holds only what a
// screen shows (VISITS_FIRST), so that the answer shows in the frame after the click; the others
// come a frame later.
const VISITS_GROUP = 200;
const VISITS_FIRST = 24;
const VISIT_HEIGHT = 48;  // px an item takes, as the style sheet lays it out: what an unseen group is taken to need
const EMPTY_VISIT = document.createElement('div');
EMPTY_VISIT.setAttribute('role', 'listitem');
EMPTY_VISIT.append(Object.assign(document.createElement('button'), { type: 'button' }));

// Days at the spot a button names (data-lat, data-lon; a named place's also data-name and
// data-radius, which it is asked with).
function visitButton(button) {
  const { lat, lon, name, radius } = button.dataset;
  showVisits({ lat: Number(lat), lon: Number(lon), name: name ?? '' }, Number(radius) || visits.radius);
}

async function showVisits(spot, radius) {
  Object.assign(visits, { spot, radius, answered: true });
  el('visit-radius').value = String(radius);
  if (!dayTabShown()) changeTab('route');
  await answerVisits(true);
}

function toggleVisits() {
  el('visits').hidden = !visits.answered || !dayTabShown();
}

// The search's results took the place again.
function closeVisits() {
  visits.answered = false;
  visits.asking++;
  toggleVisits();
}

// With `anew`, the answer takes the search's place as it shows, in the same frame: the page around
// is laid out once (beside a shown day of thousands of rows, that is most of what an answer costs).
async function answerVisits(anew = false) {
  const id = ++visits.asking;
  let days;
  try {
    days = await findVisits(visits.spot, visits.radius);
  } catch (error) {
    if (id !== visits.asking) return;
    visits.days = [];
    el('visits-count').textContent = '이곳에 있었던 날 찾기 실패 · ' + causeOf(error);
    el('visit-days').replaceChildren();
    el('visit-months-rows').replaceChildren();
    if (anew) placeVisits();
    return;
  }
  if (id === visits.asking) await listVisits(id, days, anew);
}

function placeVisits() {
  setSearchAside();
  toggleVisits();
}

// "H시간 M분", or "M분" under an hour.
function minutesText(minutes) {
  return (minutes >= 60 ? Math.floor(minutes / 60) + '시간 ' : '') + (minutes % 60) + '분';
}

async function listVisits(id, days, anew) {
  const time = seoulHourMinutes();
  visits.days = days;
  const total = days.reduce((sum, day) => sum + day.minutes, 0);
  el('visits-count').textContent = '반경 ' + visits.radius + ' m 안에 있었던 날 ' + days.length + '일 · 모두 ' + minutesText(total);
  const { done, total: all } = searchIndex;
  el('visits-note').hidden = !all;
  el('visits-note').textContent = all ? '검색 색인을 만드는 중이라 ' + done + '/' + all + '일에서만 찾았습니다.' : '';
  el('visit-days').replaceChildren(visitGroup(days.slice(0, VISITS_FIRST), time));
  el('visit-months-rows').replaceChildren();
  if (anew) placeVisits();
  await afterPaint();
  if (id !== visits.asking) return;
  const groups = document.createDocumentFragment();
  for (let at = VISITS_FIRST; at < days.length; at += VISITS_GROUP) groups.append(visitGroup(days.slice(at, at + VISITS_GROUP), time));
  el('visit-days').append(groups);
  el('visit-months-rows').replaceChildren(...monthsOf(days).map(monthRow));
}

// "YYYY-MM-DD · HH:MM–HH:MM · H시간 M분": the first and last point inside, and the time inside.
// An item is its day by its place in the list. `time` gives an instant's HH:MM.
function visitGroup(days, time) {
  const group = document.createElement('div');
  group.className = 'visit-group';
  group.style.containIntrinsicSize = 'auto ' + VISIT_HEIGHT * days.length + 'px';
  for (const day of days) {
    const item = EMPTY_VISIT.cloneNode(true);
    item.firstChild.textContent = day.date + ' · ' + time(day.first) + '–' + time(day.last) + ' · ' + minutesText(day.minutes);
    group.append(item);
  }
  return group;
}

// The days and minutes of each month, newest first.
function monthsOf(days) {
  const months = [];
  for (const day of days) {
    const month = day.date.slice(0, 7);
    if (months.at(-1)?.month !== month) months.push({ month, days: 0, minutes: 0 });
    months.at(-1).days += 1;
    months.at(-1).minutes += day.minutes;
  }
  return months;
}

function monthRow({ month, days, minutes }) {
  const row = document.createElement('tr');
  for (const text of [month, days + '일', minutesText(minutes)]) row.append(Object.assign(document.createElement('td'), { textContent: text }));
  return row;
}

// Shows the day as a date change does, then its first point inside as its time button would. An
// item is its day by its place: the first group holds VISITS_FIRST, each after it VISITS_GROUP.
async function chooseVisit(event) {
  const item = event.target.closest('button')?.parentNode;
  if (!item) return;
  const place = (node) => Array.prototype.indexOf.call(node.parentNode.children, node);
  const group = place(item.parentNode);
  const { date, index } = visits.days[(group && VISITS_FIRST + (group - 1) * VISITS_GROUP) + place(item)];
  if (tabs.current !== 'route') changeTab('route');
  await showDate(date);
  if (shown.date === date && shown.chosen === date) choosePoint(index);
}

// The visit log: a row a day, oldest first, with its first and last time inside and its minutes;
// UTF-8 with a byte-order mark (spreadsheet programs then read Korean as it is) and CRLF line ends.
function saveVisits() {
  const time = seoulHourMinutes();
  const rows = visits.days.toReversed().map((day) => [day.date, time(day.first), time(day.last), day.minutes].join(','));
  const text = '\ufeff' + ['날짜,도착,떠남,머문 시간(분)', ...rows].join('\r\n') + '\r\n';
  saveFile(new Blob([text], { type: 'text/csv;charset=utf-8' }), '방문기록-' + fileName(visits.spot.name || '장소') + '.csv');
}

// A name as a file may take it: the characters no file system takes become "_".
function fileName(name) {
  return name.replace(/[\u0000-\u001f\u007f/\\:*?"<>|]/g, '_');
}

function changeRadius() {
  visits.radius = Number(el('visit-radius').value);
  answerVisits();
}

// Days at a spot are asked for from a point's detail, the stays of the day and of a range, and
// the named places the search finds; they show with the day, and give way to the search's results.
function wireVisits() {
  for (const id of ['detail', 'stays', 'haunts', 'result-days']) {
    el(id).addEventListener('click', (event) => {
      const button = event.target.closest('button.visit-spot');
      if (button) visitButton(button);
    });
  }
  listen(TAB_SHOWN, toggleVisits);
  listen(RESULTS_SHOWN, closeVisits);
  listen(CHANGED, ({ kind }) => {
    forgetVisitTiles();
    if (visits.answered && kind !== CHANGE.INDEXED && kind !== CHANGE.NAMED) answerVisits();
  });
  listen(INDEX_BUILT, () => visits.answered && answerVisits());
  el('visit-days').addEventListener('click', chooseVisit);
  el('visit-radius').addEventListener('change', changeRadius);
  el('visits-csv').addEventListener('click', saveVisits);
}
