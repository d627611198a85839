function stopDrafting() {
  for (const stop of drafting.stops) stop();
  for (const resolve of drafting.asked.values()) resolve(null);
  Object.assign(drafting, { worker: null, helpers: [], stops: [], asked: new Map() });
}

// The worker's script: the digest functions and the constants they use, then its own part.
function draftingSource() {
  const constants = { GAP_MS, EARTH_RADIUS, STAY_RADIUS, STAY_MS, MIN_RANK, DB_NAME, DAYS, DIGESTS, HIDDEN, SOURCE_NAMES,
    BORROW_METRES, FEW_PLACES, NOT_NEAR, SPOT_CELLS, TILE_CELLS, TILE_ROW, SPOT_GAP, SPOT_UNIT, BLOCK_TILES, BLOCK_POINTS, NEAR_STEPS };
  const functions = [opensSegment, untold, extendStory, metresApart, haversine, findStays, sameAddress,
    cellRow, cellColumn, tileOf, blockOf, spanOf, dayNumber, sectionBase, sectionBaseOfDay, spotsOf, keyByBlock,
    byteWriter, room, spotRun, placeBytes, putNumber, cellStepCode,
    stayCentres, draftCells,
    addressBook, addressNumber, addressHash, textHash, growBook,
    draftDigest, draftDay, draftShape, addressDraft, namedDraft, outlineOf, rankRun, isNumberWithin, isShortText, hasPlace,
    isDayRecord, isImported, readDay, unpackDay,
    gather, readByDate, unpackPoints, recordedPlaces, recordedTree, selectRank, nearRecorded, nearestPlace,
    requested, datedRuns, storedPrints, draftInWorker];
  return workerScript(constants, functions, 'draftInWorker()');
}

// Runs in the worker: a day's packed points in, its shape out; or dates in, the drafts of the
// days stored under them out, as the page's own reading would find them (or their cells of spots
// alone, draftCells, when asked for `cells`); or days from elsewhere
// in, their shapes and borrowed addresses out (the first `shaped` of them shaped, the others
// shaped by a helper, asked for `shaping`), the phone's recorded places read once (also when
// asked ahead, `recording`, which answers their addresses); or the stored digests' prints. Null
// on failure. The worker lets go of the store when another tab asks to upgrade it.
function draftInWorker() {
  let opening = null;
  const open = () => (opening ||= new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME);
    request.onsuccess = () => {
      request.result.onversionchange = () => request.result.close();
      resolve(request.result);
    };
    request.onerror = () => reject(request.error);
  }));
  const read = async (dates, make) => readByDate(await open(), DAYS, dates, isDayRecord, make);
  let recorded = null;
  const draft = async ({ date, packed, dates, cells, borrowing, shaped, shaping, recording, prints }) => {
    if (dates) return read(dates, draftDay);
    if (cells) return read(cells, draftCells);
    if (prints) return storedPrints(await open());
    if (shaping) return shaping.map((day) => draftShape(day.date, unpackPoints(day.packed)));
    if (recording || borrowing) recorded ||= open().then(recordedPlaces);
    if (recording) return (await recorded).addresses;
    if (!borrowing) return draftShape(date, unpackPoints(packed));
    const places = await recorded;
    return borrowing.map((day, k) => ({ shape: k < (shaped ?? borrowing.length) ? draftShape(day.date, unpackPoints(day.packed)) : null,
      near: nearRecorded(day.packed, places) }));
  };
  self.onmessage = async ({ data }) => {
    let [answer, fault] = [null, null];
    try {
      answer = await draft(data);
    } catch (error) {
      // Drafted by the page, if those days prove sound. A name this script lacks is no fault of
      // the days but of the list above: the page reports it.
      if (error instanceof ReferenceError) fault = error.message;
    }
    self.postMessage({ id: data.id, answer, fault });
  };
}
