/* ---- tabs ---- */

// Which tab shows, and the panes each tab shows. Changing tab announces TAB_SHOWN; each part says
// in its wire…() what it does when its tab shows or hides (the drawing draws, the year view reads
// its year, the settings look at the storage and the bin).
const tabs = { current: 'route' };  // "route", "excel", "overview" or "settings"
const TAB_SHOWN = 'tab-shown';      // detail: { name, was }
const TAB_NAMES = ['route', 'excel', 'overview', 'settings'];

function changeTab(name) {
  const was = tabs.current;
  tabs.current = name;
  for (const id of TAB_NAMES) el(id).setAttribute('aria-pressed', id === name);
  el('layout').hidden = name === 'settings' || name === 'overview';
  el('overview-pane').hidden = name !== 'overview';
  el('map-pane').hidden = name === 'excel';
  el('settings-pane').hidden = name !== 'settings';
  el('layout').style.gridTemplateColumns = name === 'excel' ? 'minmax(0, 1fr)' : '';
  announce(TAB_SHOWN, { name, was });
}

// The tabs that show the day: the search's results belong with them.
function dayTabShown() {
  return tabs.current === 'route' || tabs.current === 'excel';
}

function wireTabs() {
  for (const id of TAB_NAMES) el(id).addEventListener('click', () => changeTab(id));
}
