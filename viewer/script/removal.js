/* ---- deleting and the bin ---- */

// Deleting moves days into the bin, from where they come back until the bin is emptied. A day in
// the bin keeps its record among the days, only hidden (so deleting costs the same for a day of
// ten points or ten thousand, and never needs room the disk may not have); its digest and
// outline move into its bin entry. A day stored later under the same date takes the record's
// place only after the record has gone into the entry. Every change is one transaction.
const removal = {
  asking: null,   // what the open dialog asks to do: { kind, dates }
  entries: [],    // the bin's entries as last listed: [date, binned] keys, by date
};

function binDays(dates) {
  return transact([DAYS, DIGESTS, OUTLINES, BIN, HIDDEN], (tx, result) => {
    result.moved = [];
    const binned = Date.now();
    for (const date of dates) {
      const day = tx.objectStore(DAYS).getKey(date);
      const hidden = tx.objectStore(HIDDEN).getKey(date);
      const digest = tx.objectStore(DIGESTS).get(date);
      const outline = tx.objectStore(OUTLINES).get(date);
      outline.onsuccess = () => {
        if (day.result === undefined || hidden.result !== undefined) return;
        addToBin(tx, { date, binned, digest: digest.result, outline: outline.result },
          (entry) => tx.objectStore(HIDDEN).put({ date, binned: entry.binned }));
        tx.objectStore(DIGESTS).delete(date);
        tx.objectStore(OUTLINES).delete(date);
        result.moved.push(date);
      };
    }
  }, CHANGE.BINNED);
}

// Entries come back one after another, each as an import of its day would: when a day of its
// date was stored since, the one that ends later is kept and the other goes into (or stays in)
// the bin. Without keys, every entry the bin holds when the transaction runs comes back: the list
// last shown may already be old (another tab, a move to the bin still under way).
function restoreEntries(keys) {
  return writeDays((tx, places, result) => {
    Object.assign(result, { restored: [], kept: [], digests: [] });
    const each = (list) => {
      const next = (k) => k < list.length && restoreEntry(tx, places, list[k], result, () => next(k + 1));
      next(0);
    };
    if (keys) return each(keys);
    const all = tx.objectStore(BIN).getAllKeys();
    all.onsuccess = () => each(all.result);
  }, CHANGE.RESTORED);
}

function restoreEntry(tx, places, key, result, then) {
  const entry = tx.objectStore(BIN).get(key);
  const hidden = tx.objectStore(HIDDEN).get(key[0]);
  hidden.onsuccess = () => {
    const found = entry.result;
    if (!found) return then();
    // Out of the bin before anything goes in: the day it replaces may take the same key.
    const out = () => tx.objectStore(BIN).delete(key);
    const back = () => comeBack(tx, places, found, result, then);
    if (!found.day) {
      if (!hidden.result || hidden.result.binned !== found.binned) return then();  // not where it was left
      tx.objectStore(HIDDEN).delete(found.date);
      out();
      return back();
    }
    if (hidden.result) {
      out();
      return keepBinnedDay(tx, hidden.result, back);
    }
    liveEnd(tx, found.date, (stored) => {
      if (stored && staysFor(stored, found)) {
        result.kept.push(found.date);
        return then();
      }
      out();
      if (!stored) back();
      else binLiveDay(tx, found.date, back);
    });
  };
}

// Whether the day stored under a date stays where a bin entry of its date would come back: as an
// import would leave it, the phone's own record stays for a day from elsewhere and gives way to
// none, and otherwise the one that ends later stays.
function staysFor(stored, entry) {
  const imported = Boolean((entry.digest ?? entry.day)?.sources);
  if (Boolean(stored.sources) !== imported) return imported;
  return stored.end > (entry.digest ? entry.digest.last : lastMs(readDay(entry.day)));
}

// The day now stored under a date goes into the bin whole, to make way for an entry coming back.
function binLiveDay(tx, date, then) {
  const [day, digest, outline] = [DAYS, DIGESTS, OUTLINES].map((name) => tx.objectStore(name).get(date));
  outline.onsuccess = () => {
    addToBin(tx, { date, binned: Date.now(), digest: digest.result, outline: outline.result, day: day.result }, then);
  };
}

// An entry's key is its date and the moment it was deleted; a date deleted twice in the same
// millisecond (a clock that stands still) takes the next free one.
function addToBin(tx, entry, then) {
  const add = tx.objectStore(BIN).add(entry);
  add.onsuccess = () => then(entry);
  add.onerror = (event) => {
    if (add.error.name !== 'ConstraintError') return;
    event.preventDefault();
    addToBin(tx, { ...entry, binned: entry.binned + 1 }, then);
  };
}

// An entry's day, digest and outline back among the days. A day without a digest (deleted before
// the index reached it) gets one here, from the record that comes back or the one that lay
// hidden among the days, so that it is found at once and no digest of another record of its
// date, drafted meanwhile by the index builder, can take its place. A record that comes back from
// the entry brings its cells of spots; one that lay hidden kept its own.
function comeBack(tx, places, found, result, then) {
  if (found.day) tx.objectStore(DAYS).put(found.day);
  result.restored.push(found);
  if (found.digest) result.digests.push(found.digest);
  if (found.day && found.digest) {
    const day = readDay(found.day);
    places.spots.put(found.date, isDayRecord(day) ? spotsOf(day.date, day.points) : null);
  }
  const put = () => {
    for (const [name, value] of [[DIGESTS, found.digest], [OUTLINES, found.outline]]) {
      if (value) tx.objectStore(name).put(value);
      else tx.objectStore(name).delete(found.date);
    }
    then();
  };
  if (found.digest) return put();
  const draftFrom = (day) => (isDayRecord(day) ? putDigest(tx, places, draftDay(day), then) : put());
  if (found.day) return draftFrom(readDay(found.day));
  const hidden = tx.objectStore(DAYS).get(found.date);
  hidden.onsuccess = () => draftFrom(readDay(hidden.result));
  hidden.onerror = (event) => {
    event.preventDefault();  // a record the browser cannot give back comes back as it was
    put();
  };
}

// Deletes every entry for good, with the hidden records among the days and their cells of spots,
// and the places that no digest names any more; the places' epoch moves on, so every tab reads
// their numbers again.
function emptyBin() {
  return transact([DAYS, DIGESTS, PLACES, BIN, HIDDEN, FACTS, SPOTS], (tx, result) => {
    const hidden = tx.objectStore(HIDDEN).getAllKeys();
    const count = tx.objectStore(BIN).count();
    const spots = spotBook(tx);
    count.onsuccess = () => {
      result.count = count.result;
      for (const date of hidden.result) {
        tx.objectStore(DAYS).delete(date);
        spots.put(date, null);
      }
      tx.objectStore(HIDDEN).clear();
      tx.objectStore(BIN).clear();
      forgetPlaces(tx);
    };
  }, CHANGE.EMPTIED);
}

// The dialog asks before anything moves: one day, a range of days, every day, or emptying the bin.
function askToRemove(kind) {
  const date = shown.chosen;
  removal.asking = { kind };
  el('removal-title').textContent = kind === 'empty' ? '휴지통 비우기' : '기록 지우기';
  el('removal-confirm').textContent = kind === 'empty' ? '완전히 지우기' : '지우기';
  el('removal-range').hidden = kind !== 'range';
  if (kind === 'range') {
    el('removal-first').value = date;
    el('removal-last').value = date;
  }
  tellRemoval();
  el('removal').showModal();
}

// What the dialog says it will do, and with which days; its button is off when there are none.
function tellRemoval() {
  const { kind } = removal.asking;
  const dates = removalDates(kind);
  removal.asking.dates = dates;
  const n = kind === 'empty' ? removal.entries.length : dates.length;
  el('removal-text').textContent = {
    day: shown.date + '의 기록 ' + shown.points.length.toLocaleString() + '개 지점을 휴지통으로 옮깁니다.',
    range: n + '일의 기록을 휴지통으로 옮깁니다.',
    all: '저장된 ' + n + '일의 기록을 모두 휴지통으로 옮깁니다.',
    empty: '휴지통의 ' + n + '일을 완전히 지웁니다. 되돌릴 수 없습니다.',
  }[kind];
  el('removal-confirm').disabled = n === 0;
}

function removalDates(kind) {
  if (kind === 'day') return [shown.date];
  if (kind === 'all') return browsing.dates.slice();
  if (kind !== 'range') return [];
  const [first, last] = [el('removal-first').value, el('removal-last').value];
  return first && last && first <= last ? browsing.dates.filter((date) => date >= first && date <= last) : [];
}

async function confirmRemoval(event) {
  if (!event.submitter || event.submitter.value !== 'confirm') return;
  const { kind, dates } = removal.asking;
  try {
    if (kind === 'empty') {
      const { count } = await emptyBin();
      say('휴지통의 ' + count + '일을 완전히 지웠습니다.');
    } else {
      const { moved } = await binDays(dates);
      say(moved.length + '일의 기록을 휴지통으로 옮겼습니다.');
    }
  } catch (error) {
    say((kind === 'empty' ? '휴지통 비우기 실패 · ' : '삭제 실패 · ') + causeOf(error));
  }
}

async function restore(keys) {
  try {
    const { restored, kept } = await restoreEntries(keys);
    say(restored.length + '일의 기록을 되살렸습니다.'
      + (kept.length ? ' ' + kept.join(', ') + '은(는) 더 늦게 끝나는 기록이 저장되어 있어 휴지통에 남겼습니다.' : ''));
  } catch (error) {
    say('되살리기 실패 · ' + causeOf(error));
  }
}

function restoreOne(event) {
  const button = event.target.closest('button');
  if (button) restore([[button.dataset.date, Number(button.dataset.binned)]]);
}

// The bin's block in the settings tab, read afresh each time it is shown.
async function showBin() {
  let entries;
  try {
    entries = await readStore((bin) => bin.getAllKeys(), BIN);
  } catch (error) {
    el('bin-summary').textContent = '휴지통을 확인하지 못했습니다 · ' + causeOf(error);
    return;
  }
  removal.entries = entries;
  el('bin-summary').textContent = entries.length
    ? '휴지통 ' + entries.length + '일 · ' + entries[0][0] + ' ~ ' + entries[entries.length - 1][0]
    : '휴지통이 비어 있습니다.';
  el('bin-days').replaceChildren(...entries.map(([date, binned]) => {
    const button = Object.assign(document.createElement('button'), { type: 'button', textContent: date + ' 되살리기' });
    Object.assign(button.dataset, { date, binned });
    const item = document.createElement('li');
    item.append(button);
    return item;
  }));
  el('restore-all').disabled = !entries.length;
  el('empty-bin').disabled = !entries.length;
}

function wireRemoval() {
  el('bin-block').hidden = false;
  listen(DAY_SHOWN, () => { el('remove-day').hidden = !shown.points.length; });
  listen(TAB_SHOWN, ({ name }) => name === 'settings' && showBin());
  listen(CHANGED, () => tabs.current === 'settings' && showBin());
  el('remove-day').addEventListener('click', () => askToRemove('day'));
  el('remove-range').addEventListener('click', () => askToRemove('range'));
  el('remove-all').addEventListener('click', () => askToRemove('all'));
  el('empty-bin').addEventListener('click', () => askToRemove('empty'));
  for (const id of ['removal-first', 'removal-last']) el(id).addEventListener('input', tellRemoval);
  el('removal-form').addEventListener('submit', confirmRemoval);
  el('restore-all').addEventListener('click', () => restore(null));
  el('bin-days').addEventListener('click', restoreOne);
}
