#!/usr/bin/env node
// Crash benchmark: the browser killed (SIGKILL, every process of it) at seeded moments in the
// middle of each long operation of the page, the profile opened again, and the store's
// invariants checked after each kill (toolkit/crash). Prints each operation's length, its kills
// and their moments, and the kills that broke an invariant; exits 1 when any did.
//   node bench/crash/run.mjs [kills=200] [seed=1] [scale=long] [operation names, comma-separated]
import { resolve } from 'node:path';
import { isolate } from '../../toolkit/bench-browser.mjs';
import startLauncher from '../../toolkit/launcher.mjs';
import { crashRun } from '../../toolkit/crash/harness.mjs';
import { figureOf } from '../../toolkit/crash/figure.mjs';

isolate();
const [kills = 200, seed = 1, scale = 'long', only = ''] = process.argv.slice(2);
const out = resolve(import.meta.dirname, '../out');
const stopLauncher = await startLauncher();
const started = Date.now();
try {
  const results = await crashRun({
    work: resolve(out, `crash-profiles-${seed}`), files: out, scale, kills: Number(kills), seed: Number(seed),
    only: only ? only.split(',') : null, tell: (line) => console.log(line),
  });
  const { text, broken } = figureOf(results);
  console.log(`\n${text}\n(${scale} scale, seed ${seed}, ${((Date.now() - started) / 60000).toFixed(1)} min)`);
  process.exitCode = broken ? 1 : 0;
} finally {
  await stopLauncher();
}
