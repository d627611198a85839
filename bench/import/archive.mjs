// The benchmark's archive: as many days of 10,000 points around Seoul as the
// import's limits take (96 MiB inflated, 50 MiB of file), at least 50, each
// with its workbook, all deflated. Addresses leave out the city's name, as a
// phone set to short addresses writes them, so that 50 full days fit. It is
// built once and kept in bench/out/, since making the workbooks takes minutes.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { dates, dayPoints, routeFile, workbook, routeName, bookName } from '../../toolkit/days.mjs';
import { zip } from '../../toolkit/zip.mjs';

const MiB = 1024 * 1024;
const MIN_DAYS = 50;
const KEPT_LIMIT = 96 * MiB;
const FILE_LIMIT = 50 * MiB;
const out = resolve(import.meta.dirname, '../out');
const path = resolve(out, 'import-archive-v2.zip');

const short = (text) => text.replace(/^서울특별시 /, '');

async function build() {
  const entries = [];
  let kept = 0;
  let packed = 22;
  for (const date of dates('2024-01-01', 366)) {
    const points = dayPoints(date, { count: 10000, seed: 11 })
      .map((p) => ({ ...p, region: short(p.region), road: short(p.road), lot: short(p.lot) }));
    const day = [{ name: routeName(date), data: routeFile(date, points) }, { name: bookName(date), data: await workbook(date, points) }];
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
export async function benchArchive() {
  if (!existsSync(path)) {
    mkdirSync(out, { recursive: true });
    writeFileSync(path, await build());
  }
  const bytes = readFileSync(path);
  const entries = layout(bytes);
  const routes = entries.filter((e) => e.name.startsWith('routes/'));
  const sum = (list) => list.reduce((n, e) => n + e.size, 0);
  return { path, bytes: bytes.length, entries, days: routes.length, routeBytes: sum(routes), keptBytes: sum(entries) };
}
