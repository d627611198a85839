#!/usr/bin/env node
// Imports from elsewhere, through the real page served by the real launcher, in Chromium, each
// timed from the file being chosen to the page's message, with its longest main-thread task:
//  1. a phone's Timeline.json of five years (about 1.5 million path points) into an empty store,
//     against its floor in the same page: JSON.parse(await file.text()) plus writing the same days
//     (date and points, as a route file holds a day) in one transaction (target <= 1.5x); the same
//     file again over what it stored, which writes nothing (<= 0.7x). Beside it, the floor that
//     writes the days as the store keeps them (their points in columns, far cheaper to write);
//  2. the same file into a store holding three years of the phone's own days around the same
//     places, so that addresses are borrowed (<= 2x the floor, which there writes the same days
//     as that import stored them: with the addresses they borrowed); beside it, the floor of the
//     first import, and how long reading the phone's days once takes (no floor reads them);
//  3. a Takeout Records.json of about 1 GB, with its peak JS heap (< 256 MiB, sampled every 5 ms),
//     in MB/s against JSON.parse of a 100 MB piece of the same content in the same page (>= 0.67 of
//     its speed); then the same Records.json inside a Takeout ZIP as Google sends it (deflated, in
//     its Korean folder), inflated as a stream from its entry: the same bound on its heap, and
//     >= 0.8 of the points per second of the file read as it is;
//  4. a thousand GPX files of a day each (1,000 points a day), chosen at once, against one GPX
//     file of the same points in the same days (<= 1.5x).
// Every import's longest task (<= 200 ms), and seconds per million points. Median of `runs` (3)
// after a warm-up round; the 1 GB imports once each. The files are written once into bench/out/.
// Exits 1 when a target is missed.
//   node bench/elsewhere/run.mjs [runs]
import { isolate, withBrowser, freshPage } from '../../toolkit/bench-browser.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';
import { armAction } from '../../toolkit/bench-page.mjs';
import { median, targets } from '../../toolkit/bench.mjs';
import { XLSX } from '../../toolkit/days.mjs';
import { INDEX_BUILT } from '../../toolkit/page-texts.mjs';
import { timelineFile, recordsFile, takeoutFile, gpxDayFiles, sizeOf, PLACES } from './files.mjs';
import { addInputs, keepStoredDays, timeFloor, parseRate, writeAppYears, timePhoneDays } from './in-page.mjs';

isolate();
const RUNS = Number(process.argv[2] || 3);
const MiB = 1024 * 1024;
const SETTLE_MS = 10_000;
const PHONE_YEARS = { first: '2016-01-01', last: '2018-12-31', count: 1096, perDay: 500 };  // three years' days
const IMPORTED = { id: 'zip', event: 'change', done: '가져왔습니다\\.|^새로 가져올 기록이 없습니다|^가져오기 실패' };

console.log('writing the files (once) ...');
const files = {
  timeline: await timelineFile(),
  records: await recordsFile(1e9, 'elsewhere-records-1g-v1.json'),
  piece: await recordsFile(1e8, 'elsewhere-records-100m-v1.json'),
  gpx: await gpxDayFiles(),
};
files.takeout = await takeoutFile(files.records, 'elsewhere-takeout-1g-v1.zip');

const step = (what) => process.stderr.write(`  ${new Date().toISOString().slice(11, 19)} ${what}\n`);

// Its peak JS heap is sampled where it is a figure (`heap`), the Records.json import; the other
// imports are timed against floors that are not sampled.
async function timeImport(page, path, heap = false) {
  step(`importing ${Array.isArray(path) ? `${path.length} files` : path.split('/').at(-1)}`);
  await page.evaluate(armAction, { ...IMPORTED, heap, shown: 'import-amount' });
  await page.locator('#zip').setInputFiles(path);
  const result = await page.evaluate(() => window.__run);
  if (result.text.startsWith('가져오기 실패')) throw new Error(`the import failed: ${result.text}`);
  step(`${(result.ms / 1000).toFixed(1)} s (the file read in ${(result.phase / 1000).toFixed(1)} s): ${result.text}`);
  return result;
}

// Into an empty store, the same file again, then the floor on the days the first one stored.
async function emptyStore(browser) {
  const page = await freshPage(browser);
  await page.evaluate(addInputs, ['timeline']);
  await page.locator('#bench-timeline').setInputFiles(files.timeline);
  const first = await timeImport(page, files.timeline);
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const again = await timeImport(page, files.timeline);
  const points = await page.evaluate(keepStoredDays);
  const floor = await page.evaluate(timeFloor, { name: 'timeline', form: 'points' });
  const stored = await page.evaluate(timeFloor, { name: 'timeline', form: 'stored' });
  await page.context().close();
  return { first, again, floor, stored, points };
}

// Into a store of the phone's own three years before, written before the viewer opens.
async function phoneYears(browser) {
  const page = await freshPage(browser, 'before-the-page');
  step('writing three years of the phone\'s own days');
  await page.evaluate(writeAppYears, { ...PHONE_YEARS, places: PLACES, type: XLSX });
  step('building their digests');
  await page.goto(ADDRESS);
  await page.waitForFunction((text) => document.getElementById('status').textContent === text, INDEX_BUILT, { timeout: 300_000 });
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const borrowed = await timeImport(page, files.timeline);
  const phone = await page.evaluate(timePhoneDays, PHONE_YEARS);
  if (phone.count !== PHONE_YEARS.count) throw new Error(`read ${phone.count} of the phone's days`);
  await page.evaluate(keepStoredDays);
  await page.evaluate(addInputs, ['timeline']);
  await page.locator('#bench-timeline').setInputFiles(files.timeline);
  const floor = await page.evaluate(timeFloor, { name: 'timeline', form: 'points' });
  await page.context().close();
  return { ...borrowed, phone, floor };
}

// A file (or files) imported into an empty store, with the points it stored.
async function intoEmpty(browser, path, heap = false) {
  const page = await freshPage(browser);
  const result = await timeImport(page, path, heap);
  const points = await page.evaluate(keepStoredDays);
  await page.context().close();
  return { ...result, points };
}

async function gigabyte(browser) {
  const page = await freshPage(browser);
  const records = await timeImport(page, files.records, true);
  const points = await page.evaluate(keepStoredDays);
  // After the import, so that none of the parse's garbage counts in the import's heap.
  await page.evaluate(addInputs, ['piece']);
  await page.locator('#bench-piece').setInputFiles(files.piece);
  const pieceRate = await page.evaluate(parseRate, 'piece');
  await page.context().close();
  const takeout = await intoEmpty(browser, files.takeout, true);
  return { records: { ...records, points }, pieceRate, takeout };
}

await withBrowser(async (browser) => {
  const goals = targets();
  const runs = { first: [], again: [], floor: [], stored: [], borrowed: [], phone: [], borrowedFloor: [], gpxOne: [], gpxMany: [] };
  const longest = { first: 0, again: 0, borrowed: 0, records: 0, takeout: 0, gpx: 0 };
  let gpxPoints = 0;
  let points = 0;
  let texts = {};
  for (let round = 0; round <= RUNS; round++) {
    const empty = await emptyStore(browser);
    const borrowed = await phoneYears(browser);
    const gpxOne = await intoEmpty(browser, files.gpx.whole);
    const gpxMany = await intoEmpty(browser, files.gpx.paths);
    if (gpxMany.points !== gpxOne.points) throw new Error(`the GPX files stored ${gpxMany.points} points, the one file ${gpxOne.points}`);
    if (round === 0) continue;
    runs.gpxOne.push(gpxOne.ms);
    runs.gpxMany.push(gpxMany.ms);
    longest.gpx = Math.max(longest.gpx, gpxOne.longest, gpxMany.longest);
    gpxPoints = gpxOne.points;
    runs.first.push(empty.first.ms);
    runs.again.push(empty.again.ms);
    runs.floor.push(empty.floor.ms);
    runs.stored.push(empty.stored.ms);
    runs.borrowed.push(borrowed.ms);
    runs.phone.push(borrowed.phone.ms);
    runs.borrowedFloor.push(borrowed.floor.ms);
    for (const [name, run] of [['first', empty.first], ['again', empty.again], ['borrowed', borrowed]]) {
      longest[name] = Math.max(longest[name], run.longest);
    }
    points = empty.points;
    texts = { first: empty.first.text, again: empty.again.text, borrowed: borrowed.text };
  }
  const big = await gigabyte(browser);
  longest.records = big.records.longest;
  longest.takeout = big.takeout.longest;

  const [first, again, floor, stored, borrowed, phone, borrowedFloor] = ['first', 'again', 'floor', 'stored', 'borrowed', 'phone', 'borrowedFloor']
    .map((name) => median(runs[name]));
  const s = (ms) => `${(ms / 1000).toFixed(2)} s`.padStart(8);
  const perMillion = (ms, n) => `${(ms / 1000 / (n / 1e6)).toFixed(2)} s per million points`;
  console.log(`imports from elsewhere, Chromium ${browser.version()}, median of ${RUNS} runs`);
  console.log(`Timeline.json: ${(sizeOf(files.timeline) / MiB).toFixed(1)} MiB, ${points.toLocaleString('en-US')} points stored`);
  console.log(`  floor: JSON.parse(await file.text()) + the same days in one transaction ${s(floor)}`);
  const each = (name) => runs[name].map((ms) => (ms / 1000).toFixed(2)).join(' ');
  console.log(`  (each run, s: floor ${each('floor')}; into an empty store ${each('first')}; again ${each('again')}; `
    + `beside the phone's ${each('borrowed')})`);
  console.log(`  (the same with the days as the store keeps them, in columns               ${s(stored)}: `
    + `the import ${(first / stored).toFixed(2)}x, again ${(again / stored).toFixed(2)}x, beside the phone's ${(borrowed / stored).toFixed(2)}x)`);
  console.log(`  into an empty store              ${s(first)}  ${(first / floor).toFixed(2)}x ${goals.check(first / floor, 1.5)}  `
    + perMillion(first, points));
  console.log(`    "${texts.first}"`);
  console.log(`  the same file again              ${s(again)}  ${(again / floor).toFixed(2)}x ${goals.check(again / floor, 0.7)}`);
  console.log(`    "${texts.again}"`);
  console.log(`  floor beside the phone's days: the same days with the addresses they borrowed ${s(borrowedFloor)} `
    + `(each run, s: ${each('borrowedFloor')})`);
  console.log(`  beside three years of the phone's ${s(borrowed)}  ${(borrowed / borrowedFloor).toFixed(2)}x ${goals.check(borrowed / borrowedFloor, 2)}  `
    + perMillion(borrowed, points));
  console.log(`    "${texts.borrowed}"`);
  console.log(`    (against the first import's floor, whose days have no addresses, ${(borrowed / floor).toFixed(2)}x; reading the phone's `
    + `${PHONE_YEARS.count.toLocaleString('en-US')} days once, as borrowing their addresses must, ${s(phone)}, and the import against `
    + `the floor plus that reading ${(borrowed / (borrowedFloor + phone)).toFixed(2)}x)`);
  const rate = sizeOf(files.records) / 1e6 / (big.records.ms / 1000);
  console.log(`Records.json: ${(sizeOf(files.records) / MiB).toFixed(0)} MiB, ${big.records.points.toLocaleString('en-US')} points stored`);
  console.log(`  imported in ${s(big.records.ms)}: ${rate.toFixed(0)} MB/s, JSON.parse of its 100 MB piece ${big.pieceRate.toFixed(0)} MB/s: `
    + `${(rate / big.pieceRate).toFixed(2)} of its speed ${goals.atLeast(rate / big.pieceRate, 0.67)}  `
    + perMillion(big.records.ms, big.records.points));
  const reading = sizeOf(files.records) / 1e6 / (big.records.phase / 1000);
  console.log(`  of which reading the file (until its "N / M MB" goes) ${s(big.records.phase)}: ${reading.toFixed(0)} MB/s, `
    + `${(reading / big.pieceRate).toFixed(2)} of JSON.parse's speed; writing the days ${s(big.records.ms - big.records.phase)}`);
  console.log(`  peak JS heap ${(big.records.peak / MiB).toFixed(0)} MiB ${goals.check(big.records.peak / MiB, 255)}`);
  console.log(`    "${big.records.text}"`);
  const { takeout } = big;
  const pointShare = (takeout.points / takeout.ms) / (big.records.points / big.records.ms);
  console.log(`the same Records.json in a Takeout ZIP: ${(sizeOf(files.takeout) / MiB).toFixed(0)} MiB, ${takeout.points.toLocaleString('en-US')} points stored`);
  console.log(`  imported in ${s(takeout.ms)}: ${(takeout.points / takeout.ms * 1000).toFixed(0)} points/s, the file as it is `
    + `${(big.records.points / big.records.ms * 1000).toFixed(0)} points/s: ${pointShare.toFixed(2)} of its speed ${goals.atLeast(pointShare, 0.8)}  `
    + perMillion(takeout.ms, takeout.points));
  console.log(`  of which reading the entry ${s(takeout.phase)}; peak JS heap ${(takeout.peak / MiB).toFixed(0)} MiB ${goals.check(takeout.peak / MiB, 255)}`);
  console.log(`    "${takeout.text}"`);
  const [gpxOne, gpxMany] = [median(runs.gpxOne), median(runs.gpxMany)];
  console.log(`GPX: ${files.gpx.paths.length.toLocaleString('en-US')} days of 1,000 points, ${gpxPoints.toLocaleString('en-US')} points stored`);
  console.log(`  in one file (${(sizeOf(files.gpx.whole) / MiB).toFixed(0)} MiB)              ${s(gpxOne)}  ${perMillion(gpxOne, gpxPoints)}`);
  console.log(`  a file a day, chosen at once     ${s(gpxMany)}  ${(gpxMany / gpxOne).toFixed(2)}x ${goals.check(gpxMany / gpxOne, 1.5)}  `
    + `(each run, s: one file ${each('gpxOne')}; a file a day ${each('gpxMany')})`);
  const most = Math.max(...Object.values(longest));
  console.log(`longest main-thread task during the imports: ${most.toFixed(0)} ms ${goals.check(most, 200)} `
    + `(into an empty store ${longest.first.toFixed(0)}, again ${longest.again.toFixed(0)}, `
    + `beside the phone's ${longest.borrowed.toFixed(0)}, Records.json ${longest.records.toFixed(0)}, its Takeout ZIP ${longest.takeout.toFixed(0)}, `
    + `GPX ${longest.gpx.toFixed(0)})`);
  process.exitCode = goals.met ? 0 : 1;
});
