#!/usr/bin/env node
// A longer randomized run than the page test's: N seeded mutations of a valid
// archive, each read by the page's archive reader in Chromium. Every outcome
// must be a day list, one of the reader's messages or a browser error, within
// a second. Prints the tally by outcome and the slowest read; exits 1 on a miss.
//   node bench/import/fuzz.mjs [N=5000] [seed=1]
import { isolate, withBrowser, freshPage } from '../../toolkit/bench-browser.mjs';
import { zip } from '../../toolkit/zip.mjs';
import { archiveEntries, dates } from '../../toolkit/days.mjs';
import { mutants } from '../../toolkit/zip-mutations.mjs';
import { addPicker, readArchives, kind } from '../../toolkit/read-archives.mjs';

isolate();
const N = Number(process.argv[2] || 5000);
const SEED = Number(process.argv[3] || 1);
const BATCH = 250;

// Deflated and stored entries, a skipped one and a comment, so damage can land anywhere.
const entries = await archiveEntries(dates('2024-03-09', 2), { count: 30, seed: SEED });
entries[1].store = true;
entries.push({ name: 'readme.txt', data: 'Wayloom export' });
const valid = zip(entries, { comment: 'Wayloom' });
const list = mutants(valid, N, SEED);

await withBrowser(async (browser) => {
  const page = await freshPage(browser);
  await addPicker(page);
  const tally = new Map();
  const misses = [];
  let slowest = { ms: 0 };
  for (let from = 0; from < N; from += BATCH) {
    const batch = list.slice(from, from + BATCH);
    const outcomes = await readArchives(page, batch.map((m) => m.bytes), { limitMs: 5000 });
    outcomes.forEach((o, i) => {
      const k = kind(o);
      const label = k === 'days' ? 'days' : k === 'browser' ? `browser: ${o.error.name}` : o.error.message;
      tally.set(label, (tally.get(label) ?? 0) + 1);
      if (o.ms > slowest.ms) slowest = { ms: o.ms, how: batch[i].how, index: from + i };
      if (k === 'fault' || o.ms >= 1000) misses.push({ index: from + i, how: batch[i].how, kind: k, ms: Math.round(o.ms), error: o.error });
    });
  }
  console.log(`archive reader fuzz: ${N} mutants of a ${valid.length}-byte archive, seed ${SEED}`);
  for (const [label, n] of [...tally].sort((a, b) => b[1] - a[1])) console.log(`${String(n).padStart(7)}  ${label}`);
  console.log(`slowest read: ${slowest.ms.toFixed(1)} ms (#${slowest.index}, ${slowest.how})`);
  for (const miss of misses) console.log('MISS', JSON.stringify(miss));
  process.exitCode = misses.length ? 1 : 0;
});
