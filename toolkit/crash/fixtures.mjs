// The files the crash runs import, written once per scale into a folder: a record archive of
// days of many points (the long run's near the import's limits), a newer archive that changes,
// keeps and adds days over it, and a Timeline.json that overlaps the archive's days and runs on
// past them, long enough to be written in several batches.
import { existsSync, mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { dates, dayPoints, routeFile, workbook, routeName, bookName } from '../days.mjs';
import { zip } from '../zip.mjs';
import { timeline, timelineText } from '../elsewhere-files.mjs';

export const SCALES = {
  // About a minute for a dozen kills, in the test command.
  short: { days: 8, points: 2000, timelineDays: 40, timelinePoints: 3000, storeDays: 400, storePoints: 100 },
  // Days of 10,000 points, 89 MiB inflated (the newer archive 93 MiB): near the import's 96 MiB;
  // and a timeline of 400,000 points.
  long: { days: 46, points: 10000, timelineDays: 100, timelinePoints: 4000, storeDays: 400, storePoints: 100 },
};

const FIRST = '2024-01-01';

// A day's archive entries; its workbook holds its first rows only, which is all the checks need
// and keeps the files quick to make.
async function dayEntries(date, points) {
  return [{ name: routeName(date), data: routeFile(date, points) }, { name: bookName(date), data: await workbook(date, points.slice(0, 50)) }];
}

async function archive(list) {
  const entries = [];
  for (const [date, points] of list) entries.push(...await dayEntries(date, points));
  return zip(entries);
}

// The newer archive: the first half of the days again as they were, the second half with another
// address at midday (a record that differs and ends no earlier, so it replaces the stored one), and
// two new days after them.
function newerDays({ days, points }) {
  const all = dates(FIRST, days + 2);
  return all.map((date, k) => {
    const day = dayPoints(date, { count: points, seed: 5 });
    if (k < days / 2) return [date, day];
    const noon = day.length >> 1;
    day[noon] = { ...day[noon], road: day[noon].road + ' 별관' };
    return [date, day];
  });
}

// A Timeline.json of paths, a point a few seconds apart, from the archive's first day onwards:
// the days the archive holds are kept, the others filled.
function timelineFile({ timelineDays, timelinePoints }) {
  const segments = [];
  for (const date of dates(FIRST, timelineDays)) {
    const points = dayPoints(date, { count: timelinePoints, seed: 9 });
    for (let i = 0; i < points.length; i += 500) segments.push(timeline.path(points.slice(i, i + 500)));
  }
  return timelineText({ semanticSegments: segments });
}

// The files of a scale, made unless the folder has them: { archive, newer, timeline } paths.
export async function crashFiles(folder, scaleName) {
  const scale = SCALES[scaleName];
  mkdirSync(folder, { recursive: true });
  const paths = Object.fromEntries(['archive.zip', 'newer.zip', 'Timeline.json'].map((name) => [name, resolve(folder, `${scaleName}-${name}`)]));
  // Each written whole under another name first, so that a run stopped midway leaves no half file.
  const make = async (name, bytes) => {
    if (existsSync(paths[name])) return;
    writeFileSync(paths[name] + '.part', await bytes());
    renameSync(paths[name] + '.part', paths[name]);
  };
  await make('archive.zip', () => archive(dates(FIRST, scale.days).map((date) => [date, dayPoints(date, { count: scale.points, seed: 5 })])));
  await make('newer.zip', () => archive(newerDays(scale)));
  await make('Timeline.json', async () => timelineFile(scale));
  return { scale, archive: paths['archive.zip'], newer: paths['newer.zip'], timeline: paths['Timeline.json'] };
}
