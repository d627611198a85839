// The benchmark's Timeline.json, written once into bench/out/ by a streaming write (never held
// whole): five years (2019–2023) of a phone's Timeline around the same home as the phone's own ten
// years before them: the night at home, the day at work, and the way between as paths of a point
// every 7 seconds (about 1.3 million points in all), on some evenings a walk to a place nearby.
import { createWriteStream, existsSync, mkdirSync, renameSync } from 'node:fs';
import { once } from 'node:events';
import { resolve } from 'node:path';
import { random } from '../../toolkit/days.mjs';
import { timeline } from '../../toolkit/elsewhere-files.mjs';

const out = resolve(import.meta.dirname, '../out');
const DAY = 86400000;
const START = Date.UTC(2019, 0, 1) - 9 * 3600000;  // 2019-01-01 00:00 in Seoul
export const TIMELINE_DAYS = 1826;
const STEP = 7000;

// Where its owner works, and the middle of the way there, from home.
export function timelinePlaces(home) {
  const work = { lat: home.lat + 0.05, lon: home.lon + 0.05 };
  return { work, way: { lat: home.lat + 0.025 + 0.002, lon: home.lon + 0.025 - 0.002 } };
}

const round = (value) => Number(value.toFixed(7));

// A path from one place to another, a point every STEP ms from `start` for `minutes`, bowed a
// little (the way passes `way` at its middle) and a few metres off the line.
function pathBetween(from, to, start, minutes, rand) {
  const n = Math.floor(minutes * 60000 / STEP);
  const points = [];
  for (let k = 0; k <= n; k++) {
    const t = k / n;
    const bow = Math.sin(Math.PI * t) * 0.002;
    points.push({ lat: round(from.lat + (to.lat - from.lat) * t + bow + (rand() - 0.5) * 0.00008),
      lon: round(from.lon + (to.lon - from.lon) * t - bow + (rand() - 0.5) * 0.0001), ms: start + k * STEP });
  }
  return points;
}

function daySegments(day, home, rand) {
  const { work } = timelinePlaces(home);
  const start = START + day * DAY;
  const hour = (h) => start + h * 3600000;
  const segments = [timeline.visit(home, hour(0), hour(8) - 60000),
    timeline.path(pathBetween(home, work, hour(8), 40, rand)),
    timeline.visit(work, hour(9), hour(18) - 60000),
    timeline.path(pathBetween(work, home, hour(18), 40, rand))];
  if (rand() < 0.3) {
    const park = { lat: home.lat + 0.004, lon: home.lon - 0.003 };
    segments.push(timeline.path(pathBetween(home, park, hour(19) + 600000, 12, rand)), timeline.visit(park, hour(20), hour(20) + 1800000));
  }
  segments.push(timeline.visit(home, hour(21), hour(24) - 60000));
  return segments;
}

// The file's path; written once for this home.
export async function timelineFile(home) {
  const path = resolve(out, `spots-timeline-${home.lat.toFixed(5)}-${home.lon.toFixed(5)}.json`);
  if (existsSync(path)) return path;
  mkdirSync(out, { recursive: true });
  const stream = createWriteStream(path + '.part');
  const put = async (text) => {
    if (!stream.write(text)) await once(stream, 'drain');
  };
  const rand = random(2019);
  await put('{\n  "semanticSegments": [\n');
  for (let day = 0; day < TIMELINE_DAYS; day++) {
    await put((day ? ',\n' : '') + daySegments(day, home, rand).map((s) => '    ' + JSON.stringify(s)).join(',\n'));
  }
  await put('\n  ],\n  "rawSignals": [],\n  "userLocationProfile": ' + JSON.stringify(timeline.profile(home)) + '\n}\n');
  stream.end();
  await once(stream, 'finish');
  renameSync(path + '.part', path);
  return path;
}
