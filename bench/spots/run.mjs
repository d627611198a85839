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
//     from a point's detail at 100 m with nothing read before, a usual day of the store shown with
//     its table on screen (no answer above it yet): until its first line and first days are
//     painted (median over the spots <= 0.3x a date change to a day of 10,000 points, timed with no
//     answer above its table either), until every day and the months are (<= 0.6x), and its visit
//     log as CSV (<= 1x); the same asked beside the day of 10,000 points, for comparison; every
//     task <= 200 ms.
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
const USUAL_DAY = '2015-06-01';                  // one of the phone's ten years, of 300 points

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
  // Each spot is asked for twice a round: from a usual day of the store (300 points) and from the
  // baseline's day of 10,000 points, each with its table on screen. The second costs Chromium a look
  // at every one of its 10,000 rows in each frame the answer lays out (rows skipped while out of
  // view are still watched), whatever the answer: it is printed beside, with no target.
  const changes = [];
  const figures = { usual: SPOTS.map(() => []), long: SPOTS.map(() => []) };
  for (let round = 0; round <= RUNS; round++) {
    step(`round ${round}${round ? '' : ' (warming up)'}`);
    await page.evaluate(() => closeVisits());
    const change = await page.evaluate(timeDateChange, BASELINE[round % 2]);
    if (change.count !== countLine(BASELINE[round % 2], 10000)) throw new Error(`the baseline day was not shown: ${change.count}`);
    if (round) changes.push(change.took);
    for (const [k, [, spot]] of SPOTS.entries()) {
      const figure = await page.evaluate(inPage.timeSpot, spot);
      if (round) figures.long[k].push(figure);
    }
    const usual = await page.evaluate(timeDateChange, USUAL_DAY);
    if (usual.count !== countLine(USUAL_DAY, 300)) throw new Error(`the usual day was not shown: ${usual.count}`);
    for (const [k, [, spot]] of SPOTS.entries()) {
      const figure = await page.evaluate(inPage.timeSpot, spot);
      if (round) figures.usual[k].push(figure);
    }
  }
  const change = median(changes);
  const summed = (lists) => {
    const each = lists.map((list) => ({ first: median(list.map((f) => f.first)), whole: median(list.map((f) => f.whole)),
      csv: median(list.map((f) => f.csv)), longest: Math.max(...list.map((f) => f.longest)), days: list[0].days }));
    const [first, whole, csv] = ['first', 'whole', 'csv'].map((name) => median(each.map((f) => f[name])));
    return { each, first, whole, csv, longest: Math.max(...each.map((f) => f.longest)) };
  };
  const usual = summed(figures.usual);
  const long = summed(figures.long);

  console.log(`days at a spot, Chromium ${browser.version()}, medians of ${RUNS} runs`);
  console.log(`store: the phone's ${years.days} days of 300 points (${years.points.toLocaleString('en-US')} points), `
    + `and ${importedText}`);
  console.log(`building the cells of spots (the upgrade) ${ms(built.took)}   reading every stored day once ${ms(read)} `
    + `(median of 3, ${reads[0].days} days, ${reads[0].points.toLocaleString('en-US')} points)   `
    + `x${(built.took / read).toFixed(2)} ${check(built.took / read, 1.5)}`);
  console.log(`  longest task while building: ${built.longest.toFixed(0)} ms ${check(built.longest, 200)}`);
  console.log(`date change to a day of 10,000 points (baseline) ${ms(change)}   (each run: ${changes.map((t) => t.toFixed(0)).join(' ')})`);
  const ratio = (value) => `x${(value / change).toFixed(2)}`;
  for (const [k, [name]] of SPOTS.entries()) {
    const [f, g] = [usual.each[k], long.each[k]];
    console.log(`  ${name.padEnd(36)} ${String(f.days).padStart(5)} days: first line and days ${ms(f.first)} ${ratio(f.first)}, `
      + `all with months ${ms(f.whole)} ${ratio(f.whole)}, CSV ${ms(f.csv)} ${ratio(f.csv)}, longest task ${f.longest.toFixed(0)} ms; `
      + `beside 10,000 rows: ${ms(g.first)} ${ratio(g.first)}, ${ms(g.whole)} ${ratio(g.whole)}`);
  }
  console.log(`median over the five spots, asked from a usual day: first line and first days ${ms(usual.first)} ${ratio(usual.first)} ${check(usual.first / change, 0.3)}`);
  console.log(`  every day and the months ${ms(usual.whole)} ${ratio(usual.whole)} ${check(usual.whole / change, 0.6)}`);
  console.log(`  the CSV ${ms(usual.csv)} ${ratio(usual.csv)} ${check(usual.csv / change, 1)}`);
  console.log(`asked from the day of 10,000 points, its table on screen: first line and first days ${ms(long.first)} ${ratio(long.first)}, `
    + `every day and the months ${ms(long.whole)} ${ratio(long.whole)}, the CSV ${ms(long.csv)} ${ratio(long.csv)}`);
  const longest = Math.max(usual.longest, long.longest);
  console.log(`  longest task or frame: ${longest.toFixed(0)} ms ${check(longest, 200)}`);
  process.exitCode = goals.met ? 0 : 1;
});
