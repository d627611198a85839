/* ---- named places ---- */

// The places their owner named (집, 회사, …), as the store keeps them: each a name, a spot and a
// radius. A stay or a point within one is called by its name; they are read again whenever they
// change (here or in another tab), and NAMES_READ is announced, so every part that shows them
// follows.
const namedPlaces = {
  list: [],        // { id, name, lat, lon, radius }, as last read
  asking: false,   // the days at a spot are there to ask for (a desktop browser's store keeps the days)
};
const NAMES_READ = 'names-read';

async function readNames() {
  namedPlaces.list = await readNamedPlaces();
  announce(NAMES_READ);
}

// The named place a spot lies within (the one whose centre is nearest, when several hold it).
function nameAt(lat, lon) {
  let [found, nearest] = [null, Infinity];
  for (const place of namedPlaces.list) {
    const metres = metresApart({ lat, lon }, place);
    if (metres <= place.radius && metres < nearest) [found, nearest] = [place, metres];
  }
  return found;
}

// A name as the owner typed it, as it is kept: without the blanks around it, its Hangul composed.
function trimmedName(text) {
  return text.trim().normalize('NFC');
}

// What is wrong with a name for a place (none for the place `id` itself), or '' when nothing is.
function nameFault(name, id = null) {
  if (!name) return '이름을 입력해 주세요.';
  if ([...name].length > NAME_LONGEST) return '이름은 ' + NAME_LONGEST + '자까지 쓸 수 있습니다.';
  if (namedPlaces.list.some((place) => place.name === name && place.id !== id)) return NAME_TAKEN;
  return '';
}

// "이곳에 있었던 날": the button that asks for the days at a spot (a named place's with its name
// and radius); the days at a spot answer it wherever it stands.
function spotButton(lat, lon, named = null) {
  const button = Object.assign(document.createElement('button'), { type: 'button', className: 'visit-spot', textContent: '이곳에 있었던 날' });
  Object.assign(button.dataset, { lat, lon }, named && { name: named.name, radius: named.radius });
  return button;
}

// That button as a list to put beside a spot: none where the days at a spot are not kept.
function spotButtons(lat, lon, named = null) {
  return namedPlaces.asking ? [spotButton(lat, lon, named)] : [];
}

// " 장소 K곳을 추가했습니다.": what an import says of the named places it added, if any.
function namesAddedText(added) {
  return added ? ' 장소 ' + added + '곳을 추가했습니다.' : '';
}

function wireNamedPlaces() {
  namedPlaces.asking = true;
  listen(CHANGED, ({ kind }) => (kind === CHANGE.NAMED || kind === CHANGE.ELSEWHERE) && readNames().catch(() => {}));
  readNames().catch(() => {});
}
