#!/usr/bin/env node
// Days at a spot, in Chromium against the real launcher, on ten years of the phone's own days
// (3,650 days of 300 points, written as the first version of the store kept them) and five other
// years from a Timeline.json of about 1.3 million points around the same home, stored by the page
// before this one (the third version of the store, served from the repository's history, which
// digests the phone's days and imports the file). Then, in this page:
//  1. the upgrade: building the cells of spots for that store, from its first status line to its
//     last, against reading every stored day once in the same page (median of three; target <=
//     1.5x), with its longest task;
//  2. five spots (home, visited on 5,476 days; the phone's work; the Timeline's work; the place
//     the phone visits most after those; the middle of the Timeline's daily way), each asked for
//     from a point's detail at 100 m with nothing read before: until its first line and first days
//     are painted (median over the spots <= 0.3x a date change to a day of 10,000 points), until
//     every day and the months are (<= 0.6x), and its visit log as CSV (<= 1x); every task <= 200 ms.
// Prints medians and ratios; exits 1 when a target is missed.
//   node bench/spots/run.mjs [runs]
import { execFileSync } from 'node:child_process';
import { isolate, withBrowser } from '../../toolkit/bench-browser.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';
import { SEOUL } from '../../toolkit/chromium.mjs';
import { median, targets } from '../../toolkit/bench.mjs';
import { installBench, timeDateChange, watchPage, timeIndexBuilt, timeReadAll } from '../../toolkit/bench-page.mjs';
import { countLine, INDEX_BUILT } from '../../toolkit/page-texts.mjs';
import { writeYears } from '../../toolkit/years.mjs';
import { V1 } from '../../toolkit/day-store.mjs';
import { timelineFile, timelinePlaces } from './files.mjs';
import * as inPage from './in-page.mjs';

isolate();
const RUNS = Number(process.argv[2] || 3);
const SETTLE_MS = 15_000;
// The page whose store had the third version's shape, from the repository's history.
const PREVIOUS = '69a1c66^';
const BASELINE = ['2025-06-01', '2025-06-02'];  // two days of 10,000 points after the fifteen years

const ms = (value) => `${value.toFixed(0)} ms`.padStart(8);
const step = (what) => process.stderr.write(`  ${new Date().toISOString().slice(11, 19)} ${what}\n`);
const goals = targets();
const { check } = goals;

async function status(page, pattern, timeout = 900_000) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent), pattern.source, { timeout });
  return page.locator('#status').textContent();
}

await withBrowser(async (browser) => {
  const context = await browser.newContext(SEOUL);
  const page = await context.newPage();
  await page.addInitScript(installBench);
  await page.addInitScript(watchPage);
  await page.addInitScript(inPage.watchDownloads);
  const previous = execFileSync('git', ['show', `${PREVIOUS}:viewer/index.html`], { encoding: 'utf8' });
  await page.route(ADDRESS, (route) => route.fulfill({ body: previous, contentType: 'text/html; charset=utf-8' }));

  step('writing ten years of the phone\'s days');
  await page.goto(`${ADDRESS}before-the-page`);
  const years = await page.evaluate(writeYears, { first: '2009-01-01', days: 3650, points: 300, shape: V1 });
  await page.evaluate(writeYears, { first: BASELINE[0], days: 2, points: 10000, seed: 11, shape: V1 });
  const file = await timelineFile(years.home);
  step('the page before this one digests them and imports the Timeline');
  await page.goto(ADDRESS);
  await status(page, new RegExp(`^${INDEX_BUILT}$`));
  await page.locator('#zip').setInputFiles(file);
  const importedText = await status(page, /가져왔습니다\.|^가져오기 실패/);
  if (!importedText.includes('가져왔습니다.')) throw new Error(importedText);
  step(importedText);
  // A store is upgraded long after it was written: the browser writes out what it was given first.
  await new Promise((done) => setTimeout(done, SETTLE_MS));

  step('this page upgrades the store and builds the cells of spots');
  await page.unroute(ADDRESS);
  await page.goto(ADDRESS);
  const built = await page.evaluate(timeIndexBuilt);
  const reads = [];
  for (let i = 0; i < 3; i++) reads.push(await page.evaluate(timeReadAll));
  const read = median(reads.map((r) => r.took));

  const { work, way } = timelinePlaces(years.home);
  const SPOTS = [['home', years.home], ['the phone\'s work', years.work], ['the Timeline\'s work', work],
    ['the phone\'s place after those', years.often], ['the middle of the Timeline\'s way', way]];
  const changes = [];
  const figures = SPOTS.map(() => []);
  for (let round = 0; round <= RUNS; round++) {
    step(`round ${round}${round ? '' : ' (warming up)'}`);
    const change = await page.evaluate(timeDateChange, BASELINE[round % 2]);
    if (change.count !== countLine(BASELINE[round % 2], 10000)) throw new Error(`the baseline day was not shown: ${change.count}`);
    if (round) changes.push(change.took);
    for (const [k, [, spot]] of SPOTS.entries()) {
      const figure = await page.evaluate(inPage.timeSpot, spot);
      if (round) figures[k].push(figure);
    }
  }
  const change = median(changes);
  const each = figures.map((list) => ({ first: median(list.map((f) => f.first)), whole: median(list.map((f) => f.whole)),
    csv: median(list.map((f) => f.csv)), longest: Math.max(...list.map((f) => f.longest)), days: list[0].days, said: list[0].said }));
  const [first, whole, csv] = ['first', 'whole', 'csv'].map((name) => median(each.map((f) => f[name])));
  const longest = Math.max(...each.map((f) => f.longest));

  console.log(`days at a spot, Chromium ${browser.version()}, medians of ${RUNS} runs`);
  console.log(`store: the phone's ${years.days} days of 300 points (${years.points.toLocaleString('en-US')} points), `
    + `and ${importedText}`);
  console.log(`building the cells of spots (the upgrade) ${ms(built.took)}   reading every stored day once ${ms(read)} `
    + `(median of 3, ${reads[0].days} days, ${reads[0].points.toLocaleString('en-US')} points)   `
    + `x${(built.took / read).toFixed(2)} ${check(built.took / read, 1.5)}`);
  console.log(`  longest task while building: ${built.longest.toFixed(0)} ms ${check(built.longest, 200)}`);
  console.log(`date change to a day of 10,000 points (baseline) ${ms(change)}   (each run: ${changes.map((t) => t.toFixed(0)).join(' ')})`);
  for (const [k, [name]] of SPOTS.entries()) {
    const f = each[k];
    console.log(`  ${name.padEnd(36)} ${String(f.days).padStart(5)} days: first line and days ${ms(f.first)} x${(f.first / change).toFixed(2)}, `
      + `all with months ${ms(f.whole)} x${(f.whole / change).toFixed(2)}, CSV ${ms(f.csv)} x${(f.csv / change).toFixed(2)}, `
      + `longest task ${f.longest.toFixed(0)} ms`);
  }
  console.log(`median over the five spots: first line and first days ${ms(first)} x${(first / change).toFixed(2)} ${check(first / change, 0.3)}`);
  console.log(`  every day and the months ${ms(whole)} x${(whole / change).toFixed(2)} ${check(whole / change, 0.6)}`);
  console.log(`  the CSV ${ms(csv)} x${(csv / change).toFixed(2)} ${check(csv / change, 1)}`);
  console.log(`  longest task or frame: ${longest.toFixed(0)} ms ${check(longest, 200)}`);
  process.exitCode = goals.met ? 0 : 1;
});
