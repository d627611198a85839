#!/usr/bin/env node
// Import benchmark: archives near the limits (at least 50 days of 10,000
// points; one of a phone's usual days, whose points mostly share addresses,
// and one of days on the road, every point with its own address) imported
// through the real page (served by the real launcher) in Chromium, timed from
// the file being chosen to the success message, with the page's longest task
// and peak JS heap; then the same archive again over the store the first
// import left (the usual case: a phone's archive holds its whole history, so
// most imports repeat most days: each day stored unchanged is known by its
// bytes). In the same run, on the same bytes in the same browser, two
// baselines doing only the unavoidable work into an empty store: (a) the
// floor, DecompressionStream + JSON.parse + one IndexedDB transaction; (b) the
// same with fflate in place of DecompressionStream. Then, in the same page,
// the backup of the store the imports left ("전체 기록 백업"), timed from the
// click to its success message, with its files and peak JS heap. Last, an
// archive of sixty days imported over a store that holds its first thirty as
// they are, against the floor of the whole archive. Prints medians and
// ratios; exits 1 when the first import takes more than 1.3 times the floor
// (1.4 on the days on the road), the same archive again more than 0.5 times,
// the sixty days over thirty stored more than 0.8 times, a task more than
// 200 ms, or the backup more than 1.5 times the import.
//   node bench/import/run.mjs [runs]
import { resolve } from 'node:path';
import { isolate, withBrowser, freshPage } from '../../toolkit/bench-browser.mjs';
import { median, targets } from '../../toolkit/bench.mjs';
import { imported } from '../../toolkit/page-texts.mjs';
import { benchArchive, halfStoredArchives } from './archive.mjs';
import { armBaseline, IMPORT, BACKUP } from './in-page.mjs';
import { armAction } from '../../toolkit/bench-page.mjs';

isolate();
const RUNS = Number(process.argv[2] || 3);
const MiB = 1024 * 1024;
const fflatePath = resolve(import.meta.dirname, '../../node_modules/fflate/umd/index.js');

// Each with the most its first import may take, against its floor.
const archives = [{ ...await benchArchive('repeating'), firstLimit: 1.3 }, { ...await benchArchive('distinct'), firstLimit: 1.4 }];
const sixty = await halfStoredArchives();

async function timeImport(page, archive, days = archive.days) {
  await page.evaluate(armAction, IMPORT);
  await page.locator('#zip').setInputFiles(archive.path);
  const result = await page.evaluate(() => window.__run);
  if (result.text !== imported(days)) throw new Error(`the import did not succeed: ${result.text}`);
  return result;
}

// The backup of whatever the store holds now; the browser keeps the downloads
// until the context closes.
async function timeBackup(page) {
  const files = [];
  page.on('download', (download) => files.push(download.suggestedFilename()));
  await page.locator('#settings').click();
  await page.evaluate(armAction, BACKUP);
  await page.locator('#backup').click();
  const result = await page.evaluate(() => window.__run);
  const made = /^(\d+)일의 기록을 (\d+)개 파일로 백업했습니다\.$/.exec(result.text);
  if (!made) throw new Error(`the backup did not succeed: ${result.text}`);
  // The status line can change before the browser reports the last download.
  for (let wait = 0; files.length < Number(made[2]) && wait < 200; wait++) await new Promise((done) => setTimeout(done, 50));
  return { ...result, days: Number(made[1]), files: Number(made[2]), names: files.sort() };
}

// An import into a fresh profile, the same import again over what it stored,
// then the backup of the store. The browser goes on writing a store's large
// values out after a transaction completes (its database compacts them, on
// the other core): the second import starts once that has settled, as it
// would for a user who imports again another day, not 0 ms later.
const SETTLE_MS = 15_000;
async function timeImportAndBackup(browser, archive, backingUp) {
  const page = await freshPage(browser);
  const imported = await timeImport(page, archive);
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const again = await timeImport(page, archive);
  const backup = backingUp ? await timeBackup(page) : null;
  await page.context().close();
  return { imported, again, backup };
}

// The sixty days imported over the store their first thirty left, once that has settled.
async function timeOverHalf(browser) {
  const page = await freshPage(browser);
  await timeImport(page, { path: sixty.half }, 30);
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const over = await timeImport(page, sixty.whole);
  await page.context().close();
  return over;
}

async function timeBaseline(browser, archive, library) {
  const page = await freshPage(browser);
  if (library) await page.addScriptTag({ path: fflatePath });
  await page.evaluate(armBaseline, { entries: archive.entries, library });
  await page.locator('#bench-file').setInputFiles(archive.path);
  const result = await page.evaluate(() => window.__run);
  await page.context().close();
  if (result.days !== archive.days) throw new Error(`the baseline stored ${result.days} days`);
  return result;
}

// A warm-up round first, then rounds taking each in turn, so the machine's
// load falls on all alike; the backup is timed on the first archive.
async function measure(browser, archive, backingUp) {
  const times = { page: [], again: [], floor: [], library: [], backup: [] };
  const phases = { floor: [], library: [] };
  const most = { peak: 0, longest: 0, backupPeak: 0, backupLongest: 0, lastBackup: null };
  for (let round = 0; round <= RUNS; round++) {
    const { imported, again, backup } = await timeImportAndBackup(browser, archive, backingUp);
    const floor = await timeBaseline(browser, archive, false);
    const library = await timeBaseline(browser, archive, true);
    if (round === 0) continue;
    times.page.push(imported.ms);
    times.again.push(again.ms);
    times.floor.push(floor.ms);
    times.library.push(library.ms);
    phases.floor.push(floor.phases);
    phases.library.push(library.phases);
    most.peak = Math.max(most.peak, imported.peak);
    most.longest = Math.max(most.longest, imported.longest, again.longest);
    if (!backup) continue;
    times.backup.push(backup.ms);
    most.backupPeak = Math.max(most.backupPeak, backup.peak);
    most.backupLongest = Math.max(most.backupLongest, backup.longest);
    most.lastBackup = backup;
  }
  return { times, phases, most };
}

const s = (ms) => `${(ms / 1000).toFixed(2)} s`.padStart(8);
const each = (list) => list.map((ms) => (ms / 1000).toFixed(2)).join(' ');

// Prints one archive's figures, each checked against its target.
function report(archive, { times, phases, most }) {
  const [page, again, floor, library] = [times.page, times.again, times.floor, times.library].map(median);
  console.log(`\n${archive.name} archive: ${archive.days} days of 10,000 points; ${(archive.routeBytes / MiB).toFixed(1)} MiB of route JSON, `
    + `${((archive.keptBytes - archive.routeBytes) / MiB).toFixed(1)} MiB of workbooks; file ${(archive.bytes / MiB).toFixed(1)} MiB`);
  const within = (ms, limit) => `${(ms / floor).toFixed(2)}x ${goals.check(ms / floor, limit)}`;
  console.log(`(a) floor: DecompressionStream ${s(floor)}   into an empty store`);
  console.log(`import through the page        ${s(page)}   import/floor   ${within(page, archive.firstLimit)}`);
  console.log(`the same import over itself    ${s(again)}   again/floor    ${within(again, 0.5)}`);
  console.log(`  (each run, s: floor ${each(times.floor)}; import ${each(times.page)}; again ${each(times.again)})`);
  console.log(`(b) library: fflate            ${s(library)}   import/library ${(page / library).toFixed(2)}x`);
  for (const [name, list] of Object.entries(phases)) {
    const parts = Object.keys(list[0]).map((k) => `${k} ${(median(list.map((p) => p[k])) / 1000).toFixed(2)} s`);
    console.log(`  ${name} by phase: ${parts.join(', ')}`);
  }
  console.log(`peak JS heap during the import (sampled every 5 ms): ${(most.peak / MiB).toFixed(0)} MiB`);
  console.log(`longest main-thread task during the imports: ${most.longest.toFixed(0)} ms ${goals.check(most.longest, 200)}`);
  if (most.lastBackup) {
    const ratio = median(times.backup) / page;
    console.log(`backup of the imported store   ${s(median(times.backup))}   backup/import  ${ratio.toFixed(2)}x `
      + goals.check(ratio, 1.5));
    console.log(`  ${most.lastBackup.days} days in ${most.lastBackup.files} file(s): ${most.lastBackup.names.join(', ')}`);
    console.log(`peak JS heap during the backup (sampled every 5 ms): ${(most.backupPeak / MiB).toFixed(0)} MiB`);
    console.log(`longest main-thread task during the backup: ${most.backupLongest.toFixed(0)} ms`);
  }
}

// A warm-up round first, then the import over thirty stored days and the floor of the whole
// archive in turns.
async function measureOverHalf(browser) {
  const times = { over: [], floor: [] };
  let longest = 0;
  for (let round = 0; round <= RUNS; round++) {
    const over = await timeOverHalf(browser);
    const floor = await timeBaseline(browser, sixty.whole, false);
    if (round === 0) continue;
    times.over.push(over.ms);
    times.floor.push(floor.ms);
    longest = Math.max(longest, over.longest);
  }
  const [over, floor] = [median(times.over), median(times.floor)];
  const { whole } = sixty;
  console.log(`\nan archive of ${whole.days} days of 9,000 points, ${((whole.keptBytes) / MiB).toFixed(1)} MiB inflated, file `
    + `${(whole.bytes / MiB).toFixed(1)} MiB, over a store holding its first 30 days as they are`);
  console.log(`(a) floor of the whole archive ${s(floor)}   into an empty store`);
  console.log(`import over the 30 stored days ${s(over)}   over/floor     ${(over / floor).toFixed(2)}x ${goals.check(over / floor, 0.8)}`);
  console.log(`  (each run, s: floor ${each(times.floor)}; import ${each(times.over)})`);
  console.log(`longest main-thread task during the import: ${longest.toFixed(0)} ms ${goals.check(longest, 200)}`);
}

const goals = targets();
await withBrowser(async (browser) => {
  console.log(`import benchmark, Chromium ${browser.version()}, median of ${RUNS} runs`);
  for (const [k, archive] of archives.entries()) report(archive, await measure(browser, archive, k === 0));
  await measureOverHalf(browser);
  process.exitCode = goals.met ? 0 : 1;
});
