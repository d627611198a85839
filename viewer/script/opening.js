'use strict';

// The script's parts, in order: each uses only those above it, owns the one object at its head
// and wires itself in its wire…(), which start() calls. Parts talk one way, through announce()
// and listen() on one target (small helpers): an earlier part announces, later ones listen.
//
//   part                     state        announces                   listens to
//   constants, helpers       progress, statusLine (the news target itself)
//   tabs                     tabs         TAB_SHOWN
//   the phone host           host         (decides the mode, once)
//   settings
//   records, the cells of spots, digests
//   the ZIP directory
//   inflating ZIP entries
//   the archive reader       reading
//   the reader of files from elsewhere scanning
//   the day store            store        CHANGED (what changed: CHANGE)
//   drafting                 drafting
//   named places             namedPlaces  NAMES_READ                  CHANGED
//   the day view             shown        DATE_CHOSEN, DAY_SHOWN,     CHANGED, NAMES_READ
//                                         POINT_SHOWN
//   exporting a range (phone)
//   the day's story          story                                    DAY_SHOWN, NAMES_READ
//   drawing                  drawing
//   the map service          mapView                                  POINT_SHOWN, TAB_SHOWN
//   browsing                 browsing     DATES_READ                  CHANGED, DATE_CHOSEN
//   the search index         searchIndex  INDEX_BUILT                 CHANGED
//   search                   search       RESULTS_SHOWN               CHANGED, INDEX_BUILT, TAB_SHOWN, NAMES_READ
//   the archive import
//   the import from elsewhere elsewhere
//   the year grid            yearView                                 CHANGED, TAB_SHOWN, DATES_READ, INDEX_BUILT,
//                                                                     DATE_CHOSEN
//   places of stays          haunts                                   NAMES_READ
//   the days at a spot       visits                                   TAB_SHOWN, RESULTS_SHOWN, CHANGED, INDEX_BUILT,
//     (and naming places)                                             NAMES_READ
//   the range's routes       spanView                                 TAB_SHOWN, DATES_READ, INDEX_BUILT
//   deleting and the bin     removal                                  CHANGED, DAY_SHOWN, TAB_SHOWN
//   the archive writer
//   keeping the records      keeping                                  CHANGED, TAB_SHOWN
//   the backup
//   GPX of the shown day                                              DAY_SHOWN
//   start-up                 (the parts of one mode: BROWSER_ONLY, PHONE_ONLY)
//
// Names the tests and benchmarks reach through page.evaluate (a test holds this list to the page
// and to the tests):
// addNamedPlaces, addressDraft, addressHash, BIN, binDays, browsing, buildIndex, changeTab, closeVisits, crc32,
// dayBatches, DAYS, dateOf, draftDays, draftDigest, draftStored, drawSpan, dropStaged, el, emptyBin, followDate,
// forgetVisitTiles, getByDate, getDates, getDays, importFiles, inflate, instantOf, isDayRecord,
// isTakeoutName, listZip, mapView, neighbourDate, newChunks, newGathering, readArchive,
// readElsewhere, readNamedPlaces, readStore, readStoredDates, refresh, restoreEntries, saveDigests,
// shapeInWorker, shown, sinkOf, spanView, spotButton, spottedDates, stageBuffer, startDeflating,
// startDrafting, stopDrafting, tellStory, toggleCalendar, writeDays, zipEntry.
