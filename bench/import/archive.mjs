// The benchmark's archive: days of 10,000 points around Seoul until the route
// files hold about 80 MiB of JSON, each with its workbook, all deflated. It is
// built once and kept in bench/out/, since making the workbooks takes a minute.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { dates, dayPoints, routeFile, workbook, routeName, bookName } from '../../toolkit/days.mjs';
import { zip } from '../../toolkit/zip.mjs';

const MiB = 1024 * 1024;
const ROUTE_TARGET = 80 * MiB;
const KEPT_LIMIT = 96 * MiB;
const FILE_LIMIT = 50 * MiB;
const out = resolve(import.meta.dirname, '../out');
const path = resolve(out, 'import-archive-v1.zip');

async function build() {
  const entries = [];
  let routeBytes = 0;
  let kept = 0;
  for (const date of dates('2024-01-01', 366)) {
    const points = dayPoints(date, { count: 10000, seed: 11 });
    const text = routeFile(date, points);
    const book = await workbook(date, points);
    const size = Buffer.byteLength(text);
    if (routeBytes + size > ROUTE_TARGET || kept + size + book.length > KEPT_LIMIT) break;
    entries.push({ name: routeName(date), data: text }, { name: bookName(date), data: book });
    routeBytes += size;
    kept += size + book.length;
  }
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
