/* ---- the phone host ---- */

// The bridge the phone app places in the window, and the options last read through it; in
// browser mode there is no bridge and the options stay empty.
const host = { app: null, options: {} };

// Whether the page runs inside the phone app; decided once, at start.
function connectHost() {
  host.app = window.WayloomApp || null;
  host.options = host.app ? startOptions() : {};
}

// A broken options() at start leaves the defaults; the first refresh then reports it.
function startOptions() {
  try {
    const parsed = JSON.parse(host.app.options());
    return parsed instanceof Object ? parsed : {};
  } catch {
    return {};
  }
}

// Read again at every refresh; a failure here is the refresh's to report.
function readOptions() {
  host.options = host.app ? JSON.parse(host.app.options()) : {};
}

function wireHost() {
  connectHost();
}
