/* -- GPX -- */

// A track's points (trk/trkseg/trkpt), a route's (rte/rtept) and waypoints (wpt), each with its
// time; other tools write a record of moves as any of the three (gpsbabel turns a table of
// places and times into waypoints). A track point without a time is counted as unreadable; a
// waypoint or a route point without one is a place, not a moment, and is passed over.
const GPX_POINT_PARENTS = { trkpt: 'trkseg', rtept: 'rte', wpt: 'gpx' };

const GPX_XML = {
  kind: 'gpx',
  start(r, name, parent, tag, where) {
    if (GPX_POINT_PARENTS[name] === parent) {
      const attributes = attributesOf(tag[2], where);
      r.point = { depth: r.stack.length, lat: numberOf(attributes.lat), lon: numberOf(attributes.lon), time: null, track: name === 'trkpt' };
    } else if (name === 'time' && r.point && r.point.depth + 1 === r.stack.length) {
      r.text = '';
    }
  },
  end(r) {
    const point = r.point;
    if (!point) return;
    if (r.text !== null && point.depth + 1 === r.stack.length) {
      point.time = instantOf(takeText(r).trim());
    } else if (point.depth === r.stack.length) {
      if (point.time !== null) emitPoint(r, point.lat, point.lon, point.time, null);
      else if (point.track) r.sink.skip();
      r.point = null;
    }
  },
};
