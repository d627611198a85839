/* ---- GPX of the shown day ---- */

const XML_ESCAPES = { '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' };

// Text for XML content or attributes; characters XML 1.0 cannot hold at all become U+FFFD.
function xmlText(text) {
  return String(text).replace(/[<>&"']/g, (c) => XML_ESCAPES[c])
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g, '\ufffd');
}

// GPX 1.1: one track for the day, one segment per run of the route as drawn.
function gpxText(date, runs) {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>',
    '<gpx version="1.1" creator="Wayloom" xmlns="http://www.topografix.com/GPX/1/1">',
    '<trk><name>' + xmlText(date) + '</name>'];
  for (const run of runs) lines.push('<trkseg>', ...run.map(gpxPoint), '</trkseg>');
  lines.push('</trk>', '</gpx>', '');
  return lines.join('\n');
}

// The schema wants time before desc.
function gpxPoint(point) {
  const place = [point.region, point.road, point.lot].filter(Boolean).join(' · ');
  return '<trkpt lat="' + point.lat.toFixed(7) + '" lon="' + point.lon.toFixed(7) + '"><time>'
    + new Date(point.ms).toISOString() + '</time><desc>' + xmlText(place) + '</desc></trkpt>';
}

// A phone host's points are not checked like an archive's, so a bad one ends here with its message.
function downloadGpx() {
  try {
    const text = gpxText(shown.date, segments(shown.points));
    saveFile(new Blob([text], { type: 'application/gpx+xml' }), 'Wayloom_' + shown.date + '.gpx');
  } catch (error) {
    say('GPX 저장 실패 · ' + error.message);
  }
}

function wireGpx() {
  listen(DAY_SHOWN, () => { el('gpx').hidden = !shown.points.length; });
  el('gpx').addEventListener('click', downloadGpx);
}
