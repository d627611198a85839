/* -- GeoJSON -- */

// A FeatureCollection of points, as trackers export them: a Point feature's place is its
// coordinates ([lon, lat, alt]), its time the first of its properties' timestamp, time and date,
// ISO text or a number (seconds since 1970, or milliseconds where it is too large to be seconds).
// A point without a time is counted as unreadable; a feature of another geometry holds no
// moment and is passed over.
const SECONDS_BELOW = 1e11;   // as seconds, the year 5138; as milliseconds, 1973

function takeFeature(r, feature) {
  const geometry = field(feature, 'geometry');
  if (field(geometry, 'type') !== 'Point') return;
  const [lon, lat] = Array.isArray(geometry.coordinates) ? geometry.coordinates : [];
  const properties = field(feature, 'properties');
  emitPoint(r, numberOf(lat), numberOf(lon), featureTime(field(properties, 'timestamp') ?? field(properties, 'time')
    ?? field(properties, 'date')), null);
}

function featureTime(value) {
  const number = typeof value === 'string' && /^-?\d{1,16}(?:\.\d+)?$/.test(value) ? Number(value) : value;
  if (typeof number !== 'number') return instantOf(number);
  return Math.abs(number) < SECONDS_BELOW ? number * 1000 : number;
}
