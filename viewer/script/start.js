/* ---- start-up ---- */

// Every part wires itself, in the order of the script; then the first refresh shows the day.
function start() {
  wireTabs();
  wireHost();
  wireSettings();
  wireStore();
  wireNamedPlaces();
  wireDayView();
  wireStory();
  wireMap();
  wireBrowsing();
  wireSearchIndex();
  wireSearch();
  wireImport();
  wireYearGrid();
  wireHaunts();
  wireVisits();
  wireNaming();
  wireSpan();
  wireRemoval();
  wireKeeping();
  wireBackup();
  wireGpx();
  refresh();
}

start();
