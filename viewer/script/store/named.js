// The places their owner named (NAMED): { id, name, lat, lon, radius }, a name no other has. Each
// change is one transaction, told as NAMED; one that changes nothing tells nothing.
const NAME_TAKEN = '같은 이름의 장소가 있습니다.';

function readNamedPlaces() {
  return readStore((named) => named.getAll(), NAMED);
}

// Adds the places ({ name, lat, lon, radius }) whose names no stored place has (nor one added
// before them); answers those it added.
async function addNamedPlaces(list) {
  if (!list.length) return { added: [] };
  return transact([NAMED], (tx, result) => {
    result.added = [];
    const all = tx.objectStore(NAMED).getAll();
    all.onsuccess = () => {
      const taken = new Set(all.result.map((place) => place.name));
      for (const { name, lat, lon, radius } of list) {
        if (taken.has(name)) continue;
        taken.add(name);
        tx.objectStore(NAMED).add({ name, lat, lon, radius });
        result.added.push({ name, lat, lon, radius });
      }
    };
  }, CHANGE.NAMED, (result) => ({ ...result, stale: !result.added.length }));
}

// A new name for a stored place; fails with NAME_TAKEN when another place has it.
async function renameNamedPlace(id, name) {
  const { taken } = await transact([NAMED], (tx, result) => {
    const all = tx.objectStore(NAMED).getAll();
    all.onsuccess = () => {
      result.taken = all.result.some((place) => place.name === name && place.id !== id);
      const place = all.result.find((one) => one.id === id);
      if (place && !result.taken) tx.objectStore(NAMED).put({ ...place, name });
    };
  }, CHANGE.NAMED, (result) => ({ ...result, stale: result.taken }));
  if (taken) fail(NAME_TAKEN);
}

// Only the name goes: no day changes.
function removeNamedPlace(id) {
  return transact([NAMED], (tx) => tx.objectStore(NAMED).delete(id), CHANGE.NAMED);
}
