/* -- KML -- */

// Google Earth's format, as Google's Timeline gave each day and other tools write tracks:
//  - a gx:Track's instants (when) and places (gx:coord, "lon lat alt"), the k-th of each one
//    point, whether they alternate (as Timeline wrote them) or all instants come first;
//  - a timed Placemark: at its TimeStamp's when, its Point, or its LineString's first point; over
//    its TimeSpan, a Point at the span's begin and end (a stay, named by the placemark's name and
//    address, as a Semantic visit is), a LineString's first point at the begin and its last at
//    the end. A Placemark with no time is a place, not a moment, and is passed over.
// Coordinates are "lon,lat[,alt]" tuples apart by white space.
const KML_XML = {
  kind: 'kml',
  start(r, name, parent) {
    const depth = r.stack.length;
    const mark = r.placemark;
    if (name === 'Track') {
      r.track = { depth, times: [], places: [], paired: 0 };
    } else if (name === 'Placemark') {
      r.placemark = { depth, when: null, begin: null, end: null, name: '', address: '', shapes: [] };
    } else if (r.track && parent === 'Track' && (name === 'when' || name === 'coord')) {
      r.text = '';
    } else if (mark && ((parent === 'TimeStamp' && name === 'when') || (parent === 'TimeSpan' && (name === 'begin' || name === 'end'))
      || (name === 'coordinates' && (parent === 'Point' || parent === 'LineString'))
      || (mark.depth + 1 === depth && (name === 'name' || name === 'address')))) {
      r.text = '';
    }
  },
  end(r, name) {
    const depth = r.stack.length;
    if (r.text !== null) return kmlText(r, name, parentName(r), takeText(r));
    if (r.track?.depth === depth && name === 'Track') endTrack(r);
    else if (r.placemark?.depth === depth && name === 'Placemark') endPlacemark(r);
  },
};

function parentName(r) {
  return localName(r.stack[r.stack.length - 1]);
}

function kmlText(r, name, within, text) {
  const track = r.track;
  if (track && within === 'Track') {
    if (name === 'when') track.times.push(instantOf(text.trim()));
    else track.places.push(coordAt(text));
    pairTrack(r, track);
    return;
  }
  const mark = r.placemark;
  if (name === 'coordinates') mark.shapes.push({ line: within === 'LineString', ends: lineEnds(text) });
  else if (name === 'when' || name === 'begin' || name === 'end') mark[name] = instantOf(text.trim());
  else mark[name] = text.trim();
}

// The track's points whose instant and place are both read; what is paired is let go, so a
// track whose instants all come first holds only those.
function pairTrack(r, track) {
  const { times, places } = track;
  while (track.paired < times.length && track.paired < places.length) {
    const k = track.paired++;
    emitPoint(r, places[k][1], places[k][0], times[k], null);
  }
  if (track.paired === times.length || track.paired === places.length) {
    track.times = times.slice(track.paired);
    track.places = places.slice(track.paired);
    track.paired = 0;
  }
}

// An instant without its place, or a place without its instant, is a point that cannot be read.
function endTrack(r) {
  const { times, places, paired } = r.track;
  for (let k = paired; k < Math.max(times.length, places.length); k++) r.sink.skip();
  r.track = null;
}

function endPlacemark(r) {
  const { when, begin, end, name, address, shapes } = r.placemark;
  r.placemark = null;
  if (when === null && begin === null && end === null) return;
  const place = name || address ? { name, address } : null;
  for (const { line, ends } of shapes) {
    if (!ends) {
      r.sink.skip();
      continue;
    }
    const [first, last] = ends;
    if (when !== null) emitPoint(r, first[1], first[0], when, line ? null : place);
    if (begin !== null) emitPoint(r, first[1], first[0], begin, line ? null : place);
    if (end !== null) emitPoint(r, last[1], last[0], end, line ? null : place);
  }
}

// "lon lat alt" as [lon, lat] (NaN where a number is missing).
function coordAt(text) {
  const [lon, lat] = text.trim().split(/\s+/);
  return [numberOf(lon), numberOf(lat)];
}

// The first and last of a coordinates text's tuples, each [lon, lat]; null when it holds none.
function lineEnds(text) {
  const tuples = text.trim().replace(/\s*,\s*/g, ',').split(/\s+/);
  if (!tuples[0]) return null;
  const tuple = (t) => {
    const [lon, lat] = t.split(',');
    return [numberOf(lon), numberOf(lat)];
  };
  return [tuple(tuples[0]), tuple(tuples[tuples.length - 1])];
}
