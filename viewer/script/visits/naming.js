// Names for places: "이름 붙이기" names the spot of the answer shown, with the radius chosen;
// the settings list the named places ("내 장소"), each renamed or taken away there. Taking a name
// away takes no day with it. One dialog asks for a name both times, and keeps it open with what
// is wrong until a name will do.

// Opens the dialog for a new named place (the spot shown) or for a new name of a stored one.
function askName(target, title, name = '') {
  visits.naming = target;
  el('naming-title').textContent = title;
  el('naming-name').value = name;
  tellNaming('');
  el('naming').showModal();
}

function tellNaming(fault) {
  el('naming-note').textContent = fault;
  el('naming-name').setAttribute('aria-invalid', Boolean(fault));
}

async function submitName(event) {
  if (event.submitter?.value !== 'save') return;
  event.preventDefault();
  const name = trimmedName(el('naming-name').value);
  const { id = null, spot, radius } = visits.naming;
  const fault = nameFault(name, id);
  if (fault) return tellNaming(fault);
  try {
    if (id !== null) {
      await renameNamedPlace(id, name);
    } else {
      const { added } = await addNamedPlaces([{ name, lat: spot.lat, lon: spot.lon, radius }]);
      if (!added.length) fail(NAME_TAKEN);
      if (visits.spot === spot) visits.spot = { ...spot, name };
    }
    el('naming').close();
  } catch (error) {
    tellNaming(causeOf(error));
  }
}

// "내 장소": each named place with its radius, and its two buttons.
function listNamed() {
  const items = namedPlaces.list.map((place) => {
    const item = document.createElement('li');
    item.dataset.id = place.id;
    const rename = Object.assign(document.createElement('button'), { type: 'button', className: 'rename', textContent: '이름 바꾸기' });
    const remove = Object.assign(document.createElement('button'), { type: 'button', className: 'remove', textContent: '지우기' });
    item.append(Object.assign(document.createElement('span'), { textContent: place.name + ' · 반경 ' + place.radius + ' m' }), rename, remove);
    return item;
  });
  if (!items.length) items.push(Object.assign(document.createElement('li'), { textContent: '이름 붙인 장소가 없습니다.' }));
  el('named-list').replaceChildren(...items);
}

async function changeNamed(event) {
  const button = event.target.closest('button');
  const place = button && namedPlaces.list.find((one) => one.id === Number(button.closest('li').dataset.id));
  if (!place) return;
  if (button.classList.contains('rename')) return askName({ id: place.id }, '이름 바꾸기', place.name);
  try {
    await removeNamedPlace(place.id);
  } catch (error) {
    say('장소 이름 지우기 실패 · ' + causeOf(error));
  }
}

function wireNaming() {
  el('named-block').hidden = false;
  listen(NAMES_READ, listNamed);
  el('name-spot').addEventListener('click', () => askName({ spot: visits.spot, radius: visits.radius }, '이름 붙이기'));
  el('naming-form').addEventListener('submit', submitName);
  el('named-list').addEventListener('click', changeNamed);
}
