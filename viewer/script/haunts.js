/* ---- places of stays ---- */

// The places where a range's stays began, most days first, each a button that searches it, and
// beside it one that asks for the days at it. Stays within a named place count as that place.
const haunts = {
  dates: [],    // the range's dates
  list: [],     // places of the range's stays, most days first
  listed: 0,    // how many of them are listed
};
const HAUNTS_STEP = 20;

// The places where the range's stays began, most days first (then most time), with their days
// and time: a named place's stays together under its name, the others by the address of their
// first point, placed where their stays were on average (a digest made before stays were placed
// has them from the index's 'stays' fact; a stay placed by neither adds no place).
function showHaunts(dates) {
  haunts.dates = dates;
  const byPlace = new Map();
  for (const date of dates) {
    const { stays } = searchIndex.digests.get(date);
    const known = stays.lat ? null : searchIndex.stays.get(dayNumber(date));
    const centres = known?.length === 2 * stays.place.length ? known : null;
    for (let k = 0; k < stays.place.length; k++) {
      const [lat, lon] = stays.lat ? [stays.lat[k], stays.lon[k]] : [centres?.[2 * k], centres?.[2 * k + 1]];
      const placed = lat !== undefined;
      const named = placed ? nameAt(lat, lon) : null;
      const key = named ? 'named ' + named.id : stays.place[k];
      let haunt = byPlace.get(key);
      if (!haunt) byPlace.set(key, haunt = { id: stays.place[k], named, days: 0, ms: 0, last: '', lat: 0, lon: 0, placed: 0 });
      if (haunt.last !== date) [haunt.days, haunt.last] = [haunt.days + 1, date];
      haunt.ms += stays.ms[k];
      if (placed) [haunt.lat, haunt.lon, haunt.placed] = [haunt.lat + lat, haunt.lon + lon, haunt.placed + 1];
    }
  }
  haunts.list = [...byPlace.values()].sort((a, b) => b.days - a.days || b.ms - a.ms || a.id - b.id);
  haunts.listed = 0;
  el('haunts').replaceChildren();
  if (!haunts.list.length) el('haunts').append(Object.assign(document.createElement('li'), { textContent: '머문 곳이 없습니다.' }));
  listHaunts();
}

// "N일 · H시간 M분 · place", each a button that searches the place.
function listHaunts() {
  const more = haunts.list.slice(haunts.listed, haunts.listed + HAUNTS_STEP);
  el('haunts').append(...more.map((haunt, k) => {
    const minutes = Math.floor(haunt.ms / 60000);
    const button = Object.assign(document.createElement('button'), { type: 'button' });
    button.dataset.haunt = haunts.listed + k;
    button.textContent = haunt.days.toLocaleString() + '일 · ' + Math.floor(minutes / 60).toLocaleString() + '시간 '
      + (minutes % 60) + '분 · ' + hauntLabel(haunt);
    const item = document.createElement('li');
    item.append(button);
    const { named, placed } = haunt;
    if (named) item.append(spotButton(named.lat, named.lon, named));
    else if (placed) item.append(spotButton(haunt.lat / placed, haunt.lon / placed));
    return item;
  }));
  haunts.listed += more.length;
  el('more-haunts').hidden = haunts.listed >= haunts.list.length;
}

function hauntLabel(haunt) {
  return haunt.named ? haunt.named.name : addressLabel(searchIndex.places[haunt.id]);
}

function chooseHaunt(event) {
  const button = event.target.closest('button[data-haunt]');
  if (button) searchFor(hauntLabel(haunts.list[button.dataset.haunt]));
}

// Named places change what the stays are called and how they go together.
function wireHaunts() {
  el('haunts').addEventListener('click', chooseHaunt);
  el('more-haunts').addEventListener('click', listHaunts);
  listen(NAMES_READ, () => {
    if (haunts.list.length && searchIndex.digests) showHaunts(haunts.dates.filter((date) => searchIndex.digests.has(date)));
  });
}
