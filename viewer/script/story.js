/* ---- the day's story ---- */

// The story as last told (distance, pauses, stays) and how far into the day it reaches.
const story = { told: null };

// The summary line and the stays, made again with the table, from the points alone. With
// `added`, the points a poll brought at the end of the day, the story told so far goes on
// from where it can still change, instead of going through the whole day again.
function tellStory(added = null) {
  const { points } = shown;
  const before = story.told;
  const goOn = added && before && before.count === points.length - added.length;
  story.told = extendStory(points, goOn ? before : untold());
  const summary = el('summary');
  summary.hidden = !points.length;
  summary.textContent = points.length ? hourMinute(points[0]) + '–' + hourMinute(points[points.length - 1]) + ' · '
    + (story.told.metres / 1000).toFixed(1) + ' km · 기록 중단 ' + story.told.pauses + '회' : '';
  if (!goOn || String(story.told.stays) !== String(before.stays)) showStays(story.told.stays);
}

// Each stay is named by the named place its centre lies within, else by its first point's
// address; in browser mode a button beside it asks for the days at its centre.
function showStays(stays) {
  const { points } = shown;
  const centres = stayCentres(points, stays);
  const items = stays.map(([first, last], k) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.point = first;
    const [from, to] = [points[first], points[last]];
    const [lat, lon] = [centres[2 * k], centres[2 * k + 1]];
    const named = nameAt(lat, lon);
    button.textContent = hourMinute(from) + '–' + hourMinute(to) + ' · ' + Math.floor((to.ms - from.ms) / 60000)
      + '분 · ' + (named ? named.name : addressLabel(from));
    const item = document.createElement('li');
    item.append(button, ...spotButtons(lat, lon));
    return item;
  });
  if (!items.length) items.push(Object.assign(document.createElement('li'), { textContent: '머문 곳이 없습니다.' }));
  el('stays').replaceChildren(...items);
}

// A stay is named by its first point: the road-name address, else the lot number, else the region.
function addressLabel(point) {
  return point.road || point.lot || point.region;
}

function hourMinute(point) {
  return clock.format(point.ms).slice(0, 5);
}

function chooseStay(event) {
  const button = event.target.closest('button[data-point]');
  if (button) choosePoint(Number(button.dataset.point));
}

function wireStory() {
  listen(DAY_SHOWN, ({ added }) => tellStory(added));
  listen(NAMES_READ, () => story.told && showStays(story.told.stays));
  el('stays').addEventListener('click', chooseStay);
}
