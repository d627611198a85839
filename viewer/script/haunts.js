/* ---- places of stays ---- */

// The places where a range's stays began, most days first, each a button that searches it.
const haunts = {
  list: [],     // places of the range's stays, most days first
  listed: 0,    // how many of them are listed
};
const HAUNTS_STEP = 20;

// The places where the range's stays began, most days first (then most time), with their days
// and time.
function showHaunts(dates) {
  const byPlace = new Map();
  for (const date of dates) {
    const { stays } = searchIndex.digests.get(date);
    for (let k = 0; k < stays.place.length; k++) {
      let haunt = byPlace.get(stays.place[k]);
      if (!haunt) byPlace.set(stays.place[k], haunt = { id: stays.place[k], days: 0, ms: 0, last: '' });
      if (haunt.last !== date) [haunt.days, haunt.last] = [haunt.days + 1, date];
      haunt.ms += stays.ms[k];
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
      + (minutes % 60) + '분 · ' + addressLabel(searchIndex.places[haunt.id]);
    const item = document.createElement('li');
    item.append(button);
    return item;
  }));
  haunts.listed += more.length;
  el('more-haunts').hidden = haunts.listed >= haunts.list.length;
}

function chooseHaunt(event) {
  const button = event.target.closest('button');
  if (button) searchFor(addressLabel(searchIndex.places[haunts.list[button.dataset.haunt].id]));
}

function wireHaunts() {
  el('haunts').addEventListener('click', chooseHaunt);
  el('more-haunts').addEventListener('click', listHaunts);
}
