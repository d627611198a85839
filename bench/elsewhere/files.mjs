// The benchmark's files, written once into bench/out/ by streaming writes (never held whole):
// a phone's Timeline.json of five years around Seoul (about 1.5 million path points, with
// visits, activities and raw signals, as the phone exports them), Takeout Records.json files
// (pretty-printed as Takeout writes them) of about 1 GB and of a 100 MB piece of the same, the
// Takeout ZIP that holds the 1 GB one as Google sends it, and a thousand days of GPX, a file a
// day and all in one file.
import { createReadStream, createWriteStream, existsSync, mkdirSync, renameSync, statSync } from 'node:fs';
import { once } from 'node:events';
import { resolve } from 'node:path';
import { createDeflateRaw, crc32 } from 'node:zlib';
import { Readable, Transform } from 'node:stream';
import { random } from '../../toolkit/days.mjs';
import { timeline, record, gpxTrackText } from '../../toolkit/elsewhere-files.mjs';

const out = resolve(import.meta.dirname, '../out');
const DAY = 86400000;
const START = Date.UTC(2019, 0, 1) - 9 * 3600000;     // 2019-01-01 00:00 in Seoul
const DAYS = 1826;
// Where the owner goes, with the addresses the phone app gives them (its own years are written
// around the same places, so that the years from elsewhere borrow their addresses).
export const PLACES = [
  { lat: 37.5665123, lon: 126.9780456, region: '서울특별시 중구 태평로1가', road: '서울특별시 중구 세종대로', lot: '서울특별시 중구 태평로1가' },
  { lat: 37.4979462, lon: 127.0276368, region: '서울특별시 강남구 역삼동', road: '서울특별시 강남구 강남대로', lot: '서울특별시 강남구 역삼동' },
  { lat: 37.5443878, lon: 127.0374424, region: '서울특별시 성동구 성수동1가', road: '서울특별시 성동구 뚝섬로', lot: '서울특별시 성동구 성수동1가' },
  { lat: 37.5796212, lon: 126.9770162, region: '서울특별시 종로구 세종로', road: '서울특별시 종로구 사직로', lot: '서울특별시 종로구 세종로' },
  { lat: 37.5124545, lon: 127.1025013, region: '서울특별시 송파구 신천동', road: '서울특별시 송파구 올림픽로', lot: '서울특별시 송파구 신천동' },
];

// Text written through a stream, waiting whenever the stream asks to.
async function writeFile(path, write) {
  mkdirSync(out, { recursive: true });
  const partial = path + '.part';
  const stream = createWriteStream(partial);
  let buffered = [];
  let size = 0;
  const put = async (text) => {
    buffered.push(text);
    size += text.length;
    if (size < 1 << 20) return;
    if (!stream.write(buffered.join(''))) await once(stream, 'drain');
    buffered = [];
    size = 0;
  };
  await write(put);
  stream.end(buffered.join(''));
  await once(stream, 'finish');
  renameSync(partial, path);
}

const round = (value, places) => Number(value.toFixed(places));

// A day: home at night, work by day, somewhere else some evenings; a path segment for every two
// hours of the day, its points a walk around where the owner is.
function daySegments(day, rand) {
  const start = START + day * DAY;
  const home = PLACES[0];
  const work = PLACES[1 + (day % 2)];
  const evening = PLACES[3 + Math.floor(rand() * 2)];
  const stops = [[home, 0, 8], [work, 9, 18], ...(rand() < 0.4 ? [[evening, 19, 21]] : []), [home, 22, 24]];
  const segments = [];
  stops.forEach(([place, from, to], k) => {
    segments.push(timeline.visit(place, start + from * 3600000, start + to * 3600000 - 60000));
    const next = stops[k + 1];
    if (next) segments.push(timeline.activity(place, next[0], start + to * 3600000, start + next[1] * 3600000 - 60000));
  });
  for (let hour = 0; hour < 24; hour += 2) {
    const place = stops.findLast(([, from]) => from <= hour)[0];
    let { lat, lon } = place;
    const points = [];
    for (let k = 0; k < 68; k++) {
      lat += (rand() - 0.5) * 0.0004;
      lon += (rand() - 0.5) * 0.0005;
      points.push({ lat: round(lat, 7), lon: round(lon, 7), ms: start + hour * 3600000 + k * 105000 + Math.floor(rand() * 1000) });
    }
    segments.push(timeline.path(points));
  }
  return segments.sort((a, b) => (a.startTime < b.startTime ? -1 : 1));
}

function daySignals(day, rand) {
  const start = START + day * DAY;
  const signals = [];
  for (let hour = 0; hour < 24; hour += 2) {
    const ms = start + hour * 3600000 + Math.floor(rand() * 3600000);
    const place = PLACES[Math.floor(rand() * PLACES.length)];
    signals.push(timeline.position({ lat: round(place.lat + rand() * 0.001, 7), lon: round(place.lon + rand() * 0.001, 7), ms }));
    if (hour % 4 === 0) signals.push(timeline.wifiScan(ms + 1000), timeline.activityRecord(ms + 2000));
  }
  return signals;
}

// The members' elements one to a line, as compact JSON.
export async function timelineFile() {
  const path = resolve(out, 'elsewhere-timeline-v1.json');
  if (existsSync(path)) return path;
  await writeFile(path, async (put) => {
    const rand = random(2019);
    await put('{\n  "semanticSegments": [\n');
    for (let day = 0; day < DAYS; day++) {
      const segments = daySegments(day, rand).map((s) => '    ' + JSON.stringify(s));
      await put((day ? ',\n' : '') + segments.join(',\n'));
    }
    await put('\n  ],\n  "rawSignals": [\n');
    for (let day = 0; day < DAYS; day++) {
      await put((day ? ',\n' : '') + daySignals(day, rand).map((s) => '    ' + JSON.stringify(s)).join(',\n'));
    }
    await put('\n  ],\n  "userLocationProfile": ' + JSON.stringify(timeline.profile(PLACES[0])) + '\n}\n');
  });
  return path;
}

// Records.json of at least `bytes`: a record every 20 seconds or so from 2012 on.
export async function recordsFile(bytes, name) {
  const path = resolve(out, name);
  if (existsSync(path)) return path;
  await writeFile(path, async (put) => {
    const rand = random(2012);
    let ms = Date.UTC(2012, 0, 1);
    let { lat, lon } = PLACES[0];
    let written = 0;
    await put('{\n  "locations": [');
    for (let k = 0; written < bytes; k++) {
      lat += (rand() - 0.5) * 0.0004;
      lon += (rand() - 0.5) * 0.0005;
      ms += 10000 + Math.floor(rand() * 20000);
      const text = (k ? ', ' : '') + JSON.stringify(record({ lat, lon, ms }), null, 2).replaceAll('\n', '\n  ');
      written += text.length;
      await put(text);
    }
    await put(']\n}\n');
  });
  return path;
}

// A Takeout ZIP as Google sends it: the Records.json at `records`, deflated, in its Korean folder,
// beside the archive's own page. The file is streamed through deflate; each entry's sizes and
// CRC follow its data (a data descriptor) and stand in the central directory.
export async function takeoutFile(records, name) {
  const path = resolve(out, name);
  if (existsSync(path)) return path;
  mkdirSync(out, { recursive: true });
  const partial = path + '.part';
  const file = createWriteStream(partial);
  let offset = 0;
  const put = async (bytes) => {
    offset += bytes.length;
    if (!file.write(bytes)) await once(file, 'drain');
  };
  const listed = [];
  const entry = async (entryName, method, source) => {
    const facts = { name: Buffer.from(entryName), method, at: offset, crc: 0, size: 0, packed: 0 };
    await put(zipHeader(0x04034b50, facts));
    const counted = source.pipe(new Transform({
      transform(chunk, encoding, done) {
        facts.crc = crc32(chunk, facts.crc);
        facts.size += chunk.length;
        done(null, chunk);
      },
    }));
    for await (const chunk of method === 8 ? counted.pipe(createDeflateRaw()) : counted) {
      facts.packed += chunk.length;
      await put(chunk);
    }
    const descriptor = Buffer.alloc(16);
    [0x08074b50, facts.crc, facts.packed, facts.size].forEach((value, k) => descriptor.writeUInt32LE(value, 4 * k));
    await put(descriptor);
    listed.push(facts);
  };
  await entry('Takeout/archive_browser.html', 0, Readable.from([Buffer.from('<!DOCTYPE html><html lang="ko"><title>Google 테이크아웃</title></html>')]));
  await entry('Takeout/위치 기록/Records.json', 8, createReadStream(records, { highWaterMark: 1 << 20 }));
  const directoryAt = offset;
  for (const facts of listed) await put(zipHeader(0x02014b50, facts));
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(listed.length, 8);
  end.writeUInt16LE(listed.length, 10);
  end.writeUInt32LE(offset - directoryAt, 12);
  end.writeUInt32LE(directoryAt, 16);
  await put(end);
  file.end();
  await once(file, 'finish');
  renameSync(partial, path);
  return path;
}

// A local header (0x04034b50, its sizes and CRC left to the data descriptor) or a central
// directory record (0x02014b50) of an entry; names in UTF-8 (flag 0x0800).
function zipHeader(signature, { name, method, at, crc, size, packed }) {
  const local = signature === 0x04034b50;
  const head = Buffer.alloc(local ? 30 : 46);
  head.writeUInt32LE(signature, 0);
  let p = 4;
  if (!local) head.writeUInt16LE(20, (p += 2) - 2);   // made by
  head.writeUInt16LE(20, p);                          // needed to extract
  head.writeUInt16LE(0x0808, p + 2);                  // data descriptor, UTF-8 names
  head.writeUInt16LE(method, p + 4);
  head.writeUInt32LE(0x58210000, p + 6);              // 2024-01-01 00:00
  head.writeUInt32LE(local ? 0 : crc >>> 0, p + 10);
  head.writeUInt32LE(local ? 0 : packed, p + 14);
  head.writeUInt32LE(local ? 0 : size, p + 18);
  head.writeUInt16LE(name.length, p + 22);
  if (!local) head.writeUInt32LE(at, 42);
  return Buffer.concat([head, name]);
}

// A thousand days of GPX around the owner's places, 1,000 points a day (one every 80 seconds from
// 01:00 in Seoul), as other trackers write them: a file a day in a folder, and every day in one
// file, a track segment a day. Answers the day files' paths, in order, and the one file's.
export async function gpxDayFiles(days = 1000, perDay = 1000) {
  const folder = resolve(out, `elsewhere-gpx-days-${days}-v1`);
  const whole = resolve(out, `elsewhere-gpx-${days}-days-v1.gpx`);
  const paths = Array.from({ length: days }, (_, day) => resolve(folder, `track-${String(day + 1).padStart(4, '0')}.gpx`));
  if (existsSync(whole)) return { paths, whole };
  mkdirSync(folder, { recursive: true });
  const rand = random(1000);
  const segments = [];
  let [head, tail] = ['', ''];
  for (let day = 0; day < days; day++) {
    const start = START + day * DAY + 3600000;
    let { lat, lon } = PLACES[day % PLACES.length];
    const points = Array.from({ length: perDay }, (_, k) => {
      lat += (rand() - 0.5) * 0.0004;
      lon += (rand() - 0.5) * 0.0005;
      return { lat: round(lat, 7), lon: round(lon, 7), ms: start + k * 80000 };
    });
    const text = gpxTrackText([points], { extras: false });
    await writeFile(paths[day], async (put) => put(text));
    const [from, to] = [text.indexOf('<trkseg>'), text.lastIndexOf('</trkseg>') + '</trkseg>'.length];
    [head, tail] = [text.slice(0, from), text.slice(to)];
    segments.push(text.slice(from, to));
  }
  await writeFile(whole, async (put) => {
    await put(head);
    for (const segment of segments) await put(segment + '\n');
    await put(tail);
  });
  return { paths, whole };
}

export const sizeOf = (path) => statSync(path).size;
