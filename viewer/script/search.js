/* ---- search ---- */

const RESULTS_STEP = 50;
const RESULTS_SHOWN = 'results-shown';  // the results of a query are shown: another answer there gives way

// The results belong to the day: they show under the box while a tab of the day shows, and wait
// (the query stays in the box) while another does.
const search = {
  query: '',      // the query last answered
  busy: false,    // a search is running; a newer query waits for it
  answered: false, // the query had terms: its results (or its failure) are there to show
  found: [],      // the days found: those holding the query whole first, each newest first
  named: [],      // the named places found, listed before the days
  listed: 0,      // how many of them are listed
};

// Results follow the typing; while one search waits for the index, the latest query waits for it.
async function searchTyped() {
  if (search.busy) return;
  search.busy = true;
  try {
    while (search.query !== el('query').value) {
      search.query = el('query').value;
      await answer(search.query);
    }
  } finally {
    search.busy = false;
  }
}

// The same query again, after the index has grown.
function searchAgain() {
  if (search.query.trim() && !search.busy) {
    search.query = '';
    searchTyped();
  }
}

async function answer(query) {
  const terms = query.split(/\s+/).filter(Boolean).map(searchable);
  if (!terms.length) {
    search.found = [];
    search.named = [];
    search.answered = false;
    toggleResults();
    return;
  }
  try {
    await loadIndex();
  } catch (error) {
    showResults([], '검색 실패 · ' + error.message);
    return;
  }
  if (query !== el('query').value) return;
  search.found = findDays(terms);
  search.named = namedPlaces.list.filter((place) => holdsTerms(searchable(place.name), initialsOf(searchable(place.name)), terms));
  showResults(search.found);
}

// Whether a text holds every term, a term of initial consonants alone also within the initials
// of its syllables (`initials`, worked out only when asked for).
function holdsTerms(text, initials, terms) {
  return terms.every((term) => text.includes(term) || (isInitials(term) && initials.includes(term)));
}

function isInitials(term) {
  return /^[\u1100-\u1112]+$/.test(term);
}

// Days with points whose addresses hold every term (each within one of its three addresses),
// with the first and last matching instant, the matching points and the first of them: the days
// where one address holds the query whole, as one phrase, first, then those that hold its terms
// apart, each newest first. A term of initial consonants alone also matches the initials of the
// syllables.
function findDays(terms) {
  const initials = terms.map(isInitials);
  const phrase = terms.join(' ');
  const matches = new Uint8Array(searchIndex.places.length);  // 1: every term, 2: the whole phrase
  // A place's initials are worked out the first time a search asks for them.
  if (initials.some(Boolean)) for (const place of searchIndex.places) if (place) place.initials ??= initialsOf(place.text);
  searchIndex.places.forEach((place, id) => {
    if (!terms.every((term, k) => place.text.includes(term) || (initials[k] && place.initials.includes(term)))) return;
    const whole = place.text.includes(phrase) || (initials.every(Boolean) && place.initials.includes(phrase));
    matches[id] = whole ? 2 : 1;
  });
  const [wholly, apart] = [[], []];
  for (const date of newestFirst()) {
    const digest = searchIndex.digests.get(date);
    const { places } = digest;
    let day = null;
    for (let k = 0; k < places.id.length; k++) {
      const match = matches[places.id[k]];
      if (!match) continue;
      day ||= { date, first: Infinity, last: -Infinity, count: 0, index: Infinity, place: 0, whole: false };
      if (places.index[k] < day.index) [day.index, day.first, day.place] = [places.index[k], minuteOf(digest.first, places.first[k]), places.id[k]];
      day.last = Math.max(day.last, minuteOf(digest.first, places.last[k]));
      day.count += places.count[k];
      day.whole ||= match === 2;
    }
    if (day) (day.whole ? wholly : apart).push(day);
  }
  return wholly.concat(apart);
}

function showResults(found, failure = '') {
  search.answered = true;
  toggleResults();
  announce(RESULTS_SHOWN);
  el('results-count').textContent = failure || (found.length ? found.length + '일에서 찾았습니다.' : '찾은 기록이 없습니다.');
  const { done, total } = searchIndex;
  el('results-note').hidden = !total;
  el('results-note').textContent = total ? '검색 색인을 만드는 중이라 ' + done + '/' + total + '일에서만 찾았습니다.' : '';
  el('result-days').replaceChildren(...(failure ? [] : search.named.map(namedItem)));
  search.listed = 0;
  listMore();
}

// "{name} · 장소": a named place the query found, which asks for the days at it.
function namedItem(place) {
  const button = spotButton(place.lat, place.lon, place);
  button.textContent = place.name + ' · 장소';
  const item = document.createElement('li');
  item.append(button);
  return item;
}

function toggleResults() {
  el('results').hidden = !search.answered || !dayTabShown();
}

// Another answer takes the results' place (the days at a spot): the box and the results empty.
function setSearchAside() {
  el('query').value = '';
  Object.assign(search, { query: '', found: [], named: [], answered: false });
  toggleResults();
}

function listMore() {
  const more = search.found.slice(search.listed, search.listed + RESULTS_STEP);
  el('result-days').append(...more.map(resultItem));
  search.listed += more.length;
  el('more-results').hidden = search.listed >= search.found.length;
}

// "YYYY-MM-DD · HH:MM–HH:MM · place · N개 지점": the place is the road-name address of the first
// matching point, or its region when it has none.
function resultItem(day) {
  const place = searchIndex.places[day.place];
  const button = document.createElement('button');
  button.type = 'button';
  button.dataset.date = day.date;
  button.dataset.point = day.index;
  button.textContent = day.date + ' · ' + clock.format(day.first).slice(0, 5) + '–' + clock.format(day.last).slice(0, 5)
    + ' · ' + (place.road || place.region) + ' · ' + day.count.toLocaleString() + '개 지점';
  const item = document.createElement('li');
  item.append(button);
  return item;
}

// Shows the day as a date change does, then its first matching point as its time button would.
async function chooseResult(event) {
  const button = event.target.closest('button');
  if (!button?.dataset.date) return;
  const { date, point } = button.dataset;
  await showDate(date);
  if (shown.date === date && shown.chosen === date) choosePoint(Number(point));
}

// Esc empties the box and the results; ↓ goes to the first result, and on through the results.
function searchByKey(event) {
  if (event.key === 'Escape' && el('query').value) {
    event.preventDefault();
    el('query').value = '';
    searchTyped();
  } else if (event.key === 'ArrowDown') {
    const first = el('result-days').querySelector('button');
    if (first) {
      event.preventDefault();
      first.focus();
    }
  }
}

function moveInResults(event) {
  const button = event.target.closest('button');
  const item = button && button.closest('li');
  if (!item || (event.key !== 'ArrowDown' && event.key !== 'ArrowUp')) return;
  event.preventDefault();
  const next = event.key === 'ArrowDown' ? item.nextElementSibling : item.previousElementSibling;
  if (next) next.querySelector('button').focus();
  else if (event.key === 'ArrowUp') el('query').focus();
}

// Searches for a text as if it were typed into the box, which takes the focus; the results show
// with the day.
function searchFor(text) {
  if (!dayTabShown()) changeTab('route');
  el('query').value = text;
  el('query').focus();
  searchTyped();
}

function wireSearch() {
  listen(TAB_SHOWN, toggleResults);
  listen(CHANGED, ({ kind }) => kind !== CHANGE.INDEXED && searchAgain());
  listen(INDEX_BUILT, searchAgain);
  listen(NAMES_READ, searchAgain);
  el('finder').hidden = false;
  el('finder').addEventListener('submit', (event) => event.preventDefault());
  el('query').addEventListener('input', searchTyped);
  el('query').addEventListener('keydown', searchByKey);
  el('result-days').addEventListener('click', chooseResult);
  el('result-days').addEventListener('keydown', moveInResults);
  el('more-results').addEventListener('click', listMore);
}
