/* ---- the import from elsewhere ---- */

// A Google Timeline export, a GPX, KML or GeoJSON file, told apart by its content and read as a
// stream (the reader of files from elsewhere). Its points become days of their Seoul dates: they
// fill only dates without the phone app's own record, merge by the second with days from
// elsewhere already stored, and each borrows the address of the nearest point the phone recorded
// within BORROW_METRES. Nothing is written until the whole file has been read; cancelling before
// then leaves the store as it was. Files chosen or dropped together, the phone's archives among
// them, are one import (importFiles).
const elsewhere = {
  running: null,    // the import under way (newRun), whose controller cancels it
  addresses: null,  // the addresses of the phone's recorded places, as the worker numbers them
  recorded: null,   // the phone's recorded places, where the page finds them itself (no worker)
};
const BUFFER_POINTS = 1 << 21;  // points held in memory (48 MiB); past them, what is read is staged in the store
const BATCH_POINTS = 100000;    // points of the days written in one transaction (a longer day alone)
// A turn of staging a buffer (inTurns) puts this many times the points a turn of writing days
// does: copying and putting columns costs far less, and a buffer staged sooner is let go sooner.
const STAGE_SHARE = 8;
const IMPORTED_FROM = { google: 'Google 타임라인에서 ', gpx: 'GPX 파일에서 ', kml: 'KML 파일에서 ', geojson: 'GeoJSON 파일에서 ' };
// A failure after some days were written: each is whole, and the same file again does the rest.
const PARTLY = ' 가져온 날의 일부는 저장되었습니다. 같은 파일을 다시 가져오면 나머지를 가져옵니다.';

// The points read so far: a buffer in memory, in chunks of CHUNK_POINTS taken as they fill (so
// that no point is copied to grow it: new memory costs the page more than anything else here),
// staged by date once BUFFER_POINTS are held.
const CHUNK_POINTS = 65536;

function newGathering(job) {
  return { job, buffer: newChunks(), staging: [], parts: 0, counts: new Map(), days: 0, skipped: 0, labels: new Map() };
}

function newChunks() {
  return { n: 0, chunks: [], named: new Map() };
}

function newBuffer(size) {
  return { n: 0, ms: new Float64Array(size), lat: new Float64Array(size), lon: new Float64Array(size), named: new Map() };
}

const SHORT_RUN = 64;  // points copied one by one; a longer run is copied by the arrays themselves

// Copies `count` points' columns from `source` at `from` into `target` at `to`: a long run as
// the arrays copy themselves, a short one point by point (a view of it would cost more).
function copyPoints(source, from, target, to, count) {
  const [ms, lat, lon] = [source.ms, source.lat, source.lon];
  if (count > SHORT_RUN) {
    target.ms.set(ms.subarray(from, from + count), to);
    target.lat.set(lat.subarray(from, from + count), to);
    target.lon.set(lon.subarray(from, from + count), to);
    return;
  }
  const [toMs, toLat, toLon] = [target.ms, target.lat, target.lon];
  for (let k = 0; k < count; k++) {
    toMs[to + k] = ms[from + k];
    toLat[to + k] = lat[from + k];
    toLon[to + k] = lon[from + k];
  }
}

// What the reader hands over, point by point, into a gathering.
function sinkOf(gathered) {
  return {
    point(ms, lat, lon, place) {
      let b = gathered.buffer;
      if (b.n === BUFFER_POINTS) {
        gathered.staging.push(stageBuffer(gathered, b));
        b = gathered.buffer = newChunks();
      }
      const k = b.n % CHUNK_POINTS;
      if (k === 0) b.chunks.push(newBuffer(CHUNK_POINTS));
      const chunk = b.chunks[b.chunks.length - 1];
      chunk.ms[k] = ms;
      chunk.lat[k] = lat;
      chunk.lon[k] = lon;
      chunk.n = k + 1;
      if (place) b.named.set(b.n, place);
      b.n += 1;
    },
    skip() {
      gathered.skipped += 1;
    },
    // Google's home and work: where its profile puts them, and how often each place was visited
    // as one (by the ten-thousandth of a degree).
    label(kind, lat, lon, profiled) {
      if (!gathered.labels.has(kind)) gathered.labels.set(kind, { profiled: null, visits: new Map() });
      const label = gathered.labels.get(kind);
      if (profiled) label.profiled ??= { lat, lon };
      const key = Math.round(lat * 1e4) + ' ' + Math.round(lon * 1e4);
      const visit = label.visits.get(key) ?? { lat, lon, count: 0 };
      visit.count += profiled ? 0 : 1;
      label.visits.set(key, visit);
    },
  };
}
