/* ---- start-up ---- */

// Every part wires itself, in the order of the script; then the first refresh shows the day.
function start() {
  wireTabs();
  wireHost();
  wireSettings();
  wireStore();
  wireDayView();
  wireStory();
  wireMap();
  wireBrowsing();
  wireSearchIndex();
  wireSearch();
  wireImport();
  wireYearGrid();
  wireHaunts();
  wireSpan();
  wireRemoval();
  wireKeeping();
  wireBackup();
  wireGpx();
  refresh();
}

start();
