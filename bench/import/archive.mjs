// The benchmark's archives: as many days of 10,000 points around Seoul as the import's limits
// take (96 MiB inflated, 50 MiB of file), at least 50, each with its workbook, all deflated.
// Two kinds: `repeating`, a phone's usual day, whose neighbouring points mostly share an address
// (addresses leave out the city's name, as a phone set to short addresses writes them, so that
// 50 full days fit); and `distinct`, a day on the road, every point with its own road-name and
// lot-number address and its coordinates written to nine decimals (its workbooks hold the day's
// first rows only, so that 50 such days fit). Each is built once and kept in bench/out/, since
// making the workbooks takes minutes.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { dates, dayPoints, routeFile, workbook, routeName, bookName } from '../../toolkit/days.mjs';
import { zip } from '../../toolkit/zip.mjs';

const MiB = 1024 * 1024;
const MIN_DAYS = 50;
const KEPT_LIMIT = 96 * MiB;
const FILE_LIMIT = 50 * MiB;
const out = resolve(import.meta.dirname, '../out');

const short = (text) => text.replace(/^서울특별시 /, '');

const KINDS = {
  repeating: {
    file: 'import-archive-v2.zip',
    points: (date) => dayPoints(date, { count: 10000, seed: 11 })
      .map((p) => ({ ...p, region: short(p.region), road: short(p.road), lot: short(p.lot) })),
    book: (date, points) => workbook(date, points),
  },
  distinct: {
    file: 'import-archive-distinct.zip',
    // Each point's own building number on its road and parcel number, and nine decimals.
    points: (date) => dayPoints(date, { count: 10000, seed: 13 }).map((p, i) => {
      const wobble = ((i * 7919) % 99991 + 1) / 1e9;
      return { ...p, lat: +(p.lat + wobble).toFixed(9), lon: +(p.lon - wobble).toFixed(9), region: short(p.region),
        road: `${short(p.road).replace(/ \d+$/, '')} ${1 + i}`, lot: `${short(p.lot).replace(/ \S+$/, '')} ${100 + i}-${1 + (i % 97)}` };
    }),
    book: (date, points) => workbook(date, points.slice(0, 200)),
  },
};

async function build(kind) {
  const entries = [];
  let kept = 0;
  let packed = 22;
  for (const date of dates('2024-01-01', 366)) {
    const points = kind.points(date);
    const day = [{ name: routeName(date), data: routeFile(date, points) }, { name: bookName(date), data: await kind.book(date, points) }];
    const size = day.reduce((n, e) => n + Buffer.byteLength(e.data), 0);
    const bytes = zip(day).length;
    if (kept + size > KEPT_LIMIT || packed + bytes > FILE_LIMIT) break;
    entries.push(...day);
    kept += size;
    packed += bytes;
  }
  if (entries.length < 2 * MIN_DAYS) throw new Error(`only ${entries.length / 2} days fit the import's limits`);
  const bytes = zip(entries);
  if (bytes.length > FILE_LIMIT) throw new Error(`the archive came out at ${bytes.length} bytes, over the 50 MiB limit`);
  return bytes;
}

// Where each entry's data lies, from the central directory: what the baselines
// are given for free, so they do only the unavoidable work.
export function layout(bytes) {
  const end = bytes.length - 22;
  const count = bytes.readUInt16LE(end + 10);
  const list = [];
  for (let i = 0, at = bytes.readUInt32LE(end + 16); i < count; i++) {
    const nameLength = bytes.readUInt16LE(at + 28);
    const local = bytes.readUInt32LE(at + 42);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    list.push({
      name: bytes.toString('utf8', at + 46, at + 46 + nameLength), method: bytes.readUInt16LE(at + 10),
      start, end: start + bytes.readUInt32LE(at + 20), size: bytes.readUInt32LE(at + 24),
    });
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return list;
}

// The archive's path and facts, building it on first use.
export async function benchArchive(name = 'repeating') {
  const kind = KINDS[name];
  const path = resolve(out, kind.file);
  if (!existsSync(path)) {
    mkdirSync(out, { recursive: true });
    writeFileSync(path, await build(kind));
  }
  return archiveFacts(name, path);
}

// Sixty of a phone's usual days (9,000 points each, so that sixty fit the import's limits), and
// the archive of their first thirty, whose entries are those very bytes: the whole archive
// imported over the half leaves thirty days as they are stored. Their facts, and the half's path.
export async function halfStoredArchives() {
  const [whole, half] = ['import-archive-sixty.zip', 'import-archive-sixty-half.zip'].map((file) => resolve(out, file));
  if (!existsSync(half)) {
    const entries = [];
    for (const date of dates('2024-01-01', 60)) {
      const points = KINDS.repeating.points(date).slice(0, 9000);
      entries.push({ name: routeName(date), data: routeFile(date, points) }, { name: bookName(date), data: await workbook(date, points) });
    }
    const bytes = zip(entries);
    if (bytes.length > FILE_LIMIT || layout(bytes).reduce((n, e) => n + e.size, 0) > KEPT_LIMIT) throw new Error('sixty days do not fit the import\'s limits');
    mkdirSync(out, { recursive: true });
    writeFileSync(whole, bytes);
    writeFileSync(half, zip(entries.slice(0, 60)));
  }
  return { whole: archiveFacts('sixty days, thirty of them stored,', whole), half };
}

function archiveFacts(name, path) {
  const bytes = readFileSync(path);
  const entries = layout(bytes);
  const routes = entries.filter((e) => e.name.startsWith('routes/'));
  const sum = (list) => list.reduce((n, e) => n + e.size, 0);
  return { name, path, bytes: bytes.length, entries, days: routes.length, routeBytes: sum(routes), keptBytes: sum(entries) };
}
