/* ---- start-up ---- */

// The parts that serve only one mode: the store's views and imports in a desktop browser, the
// export to the PC in the phone app. They are wired in their mode alone; their controls stay
// hidden in the other.
const BROWSER_ONLY = [wireNamedPlaces, wireSearchIndex, wireSearch, wireImport, wireYearGrid, wireVisits, wireNaming, wireSpan,
  wireRemoval, wireKeeping];
const PHONE_ONLY = [wireExport];

// The host decides the mode; then every part wires itself, in the order of the script, and the
// day view shows today's Seoul date.
function start() {
  wireHost();
  const other = host.app ? BROWSER_ONLY : PHONE_ONLY;
  const wires = [
    wireTabs, wireSettings, wireStore, wireNamedPlaces, wireDayView, wireExport, wireStory, wireMap, wireBrowsing,
    wireSearchIndex, wireSearch, wireImport, wireYearGrid, wireHaunts, wireVisits, wireNaming, wireSpan, wireRemoval,
    wireKeeping, wireBackup, wireGpx,
  ];
  for (const wire of wires) if (!other.includes(wire)) wire();
  showDate(kst.format(Date.now()));
}

start();
