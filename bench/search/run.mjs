#!/usr/bin/env node
// Search benchmark, in Chromium against the real launcher: ten years of
// history (3,650 days of 500 points, addresses drawn from 40,000 places with
// heavy repetition) written as the first version of the store kept them, then
// opened by the page, which builds every day's digest. Each figure is set
// against a baseline measured in the same page: building the digests against
// reading and parsing every stored day once; each search, from the input event
// to its results painted, against a date change that shows a day of 1,500
// points. Also the digests' share of the disk, the JS heap after the first
// search, and moving a year of days into the bin and back against writing
// those days. Prints medians and ratios; exits 1 when a target is missed.
//   node bench/search/run.mjs [runs]
import { isolate, withBrowser } from '../../toolkit/bench-browser.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';
import { SEOUL } from '../../toolkit/chromium.mjs';
import { median, targets } from '../../toolkit/bench.mjs';
import { installBench, timeDateChange, watchPage, timeIndexBuilt, timeReadAll } from '../../toolkit/bench-page.mjs';
import { countLine } from '../../toolkit/page-texts.mjs';
import { writeYears } from '../../toolkit/years.mjs';
import { V1, writeDays } from '../../toolkit/day-store.mjs';
import { dayPoints } from '../../toolkit/days.mjs';
import * as inPage from './in-page.mjs';

isolate();
const RUNS = Number(process.argv[2] || 3);
const MiB = 1024 * 1024;
const SETTLE_MS = 15_000;
const BASELINE = ['2014-12-30', '2014-12-31'];  // two days of 1,500 points before the ten years
// A frequent place, rare ones, digits, initial consonants, two terms, and no match.
const QUERIES = ['세종대로', '종로구', '서울특별시 종로구 세종대로 1', '테헤란로', '강남구 테헤란로', '마포구 양화로',
  '뚝섬로 80', '강동구 뚝섬로 80', '80', '353', '101-2', 'ㅅㅈㄷㄹ', 'ㅌㅎㄹ', 'ㄱㄴㄱ', '해운대구', '연세로 2',
  '중구 을지로', '송파구 올림픽로', '부산 광안리', 'ＳＥＯＵＬ'];

const ms = (value) => `${value.toFixed(0)} ms`.padStart(8);
const goals = targets();
const { check } = goals;

async function dateChanges(page, runs) {
  const times = [];
  for (let i = 0; i <= runs; i++) {
    const { took, count } = await page.evaluate(timeDateChange, BASELINE[i % 2]);
    if (count !== countLine(BASELINE[i % 2], 1500)) throw new Error(`the baseline day was not shown: ${count}`);
    if (i) times.push(took);
  }
  return median(times);
}

await withBrowser(async (browser) => {
  const context = await browser.newContext(SEOUL);
  const page = await context.newPage();
  await page.addInitScript(installBench);
  await page.addInitScript(watchPage);
  // The store as the first version left it, written at the page's address before the page runs.
  await page.goto(`${ADDRESS}before-the-page`);
  const written = await page.evaluate(writeYears, { first: '2015-01-01', days: 3650, points: 500, shape: V1 });
  await page.evaluate(writeDays, { shape: V1, type: '',
    days: BASELINE.map((date) => ({ date, points: dayPoints(date, { count: 1500, seed: 4 }) })) });
  const before = await page.evaluate(inPage.usage);
  // A store is upgraded long after it was written: the browser writes out what it was just given
  // (on the other core) before the page opens, as it would have.
  await new Promise((done) => setTimeout(done, SETTLE_MS));

  await page.goto(ADDRESS);
  const built = await page.evaluate(timeIndexBuilt);
  // The build happens once; the reading it is set against, a few times (the median), so that
  // one slow read does not make the ratio.
  const reads = [];
  for (let i = 0; i < 3; i++) reads.push((await page.evaluate(timeReadAll)).took);
  const read = { took: median(reads) };
  const after = await page.evaluate(inPage.usage);
  const change = await dateChanges(page, RUNS);

  // The first search after the page opens reads the digests; the rest have them in hand.
  await page.reload();
  await page.evaluate(timeDateChange, BASELINE[0]);
  const first = await page.evaluate(inPage.timeSearch, QUERIES[0]);
  const searches = QUERIES.map(() => []);
  for (let round = 0; round < RUNS; round++) {
    for (const [k, query] of QUERIES.entries()) searches[k].push((await page.evaluate(inPage.timeSearch, query)).took);
  }
  const each = searches.map(median);
  const [searchMedian, searchWorst] = [median(each), Math.max(...each)];
  const bin = await page.evaluate(inPage.timeBinAndBack, '2020');

  console.log(`search benchmark, Chromium ${browser.version()}, medians of ${RUNS} runs`);
  console.log(`store: ${written.days} days, ${written.points.toLocaleString()} points from ${written.places.toLocaleString()} places, `
    + `written as the first version kept them`);
  console.log(`building the digests after the upgrade ${ms(built.took)}   reading every day once ${ms(read.took)} (median of 3)   `
    + `x${(built.took / read.took).toFixed(2)} ${check(built.took / read.took, 1.5)}`);
  console.log(`  longest task while building: ${built.longest.toFixed(0)} ms ${check(built.longest, 200)}`);
  const share = (after - before) / before;
  console.log(`disk: days ${(before / MiB).toFixed(0)} MiB, digests, outlines and places ${((after - before) / MiB).toFixed(1)} MiB: `
    + `${(share * 100).toFixed(1)}% ${check(share, 0.15)}`);
  console.log(`date change to a day of 1,500 points (baseline) ${ms(change)}`);
  console.log(`first search after the page opens ${ms(first.took)}   x${(first.took / change).toFixed(2)} ${check(first.took / change, 3)}`);
  console.log(`JS heap after the first search: ${(first.heap / MiB).toFixed(0)} MiB`);
  console.log(`searches with the digests in hand (${QUERIES.length} queries): median ${ms(searchMedian)}   `
    + `x${(searchMedian / change).toFixed(2)} ${check(searchMedian / change, 0.5)} (aim 0.2)`);
  console.log(`  worst ${ms(searchWorst)}   x${(searchWorst / change).toFixed(2)} ${check(searchWorst / change, 1)}`);
  for (const [k, query] of QUERIES.entries()) console.log(`    ${ms(each[k])}  ${query}`);
  console.log(`a year (${bin.days} days) into the bin ${ms(bin.binned.took)} and back ${ms(bin.restored.took)}; `
    + `writing those days ${ms(bin.write.took)}`);
  console.log(`  into the bin x${(bin.binned.took / bin.write.took).toFixed(2)} ${check(bin.binned.took / bin.write.took, 1)}, `
    + `back x${(bin.restored.took / bin.write.took).toFixed(2)} ${check(bin.restored.took / bin.write.took, 1)}; `
    + `longest task ${Math.max(bin.binned.longest, bin.restored.longest).toFixed(0)} ms`);
  if (bin.binned.result !== bin.days || bin.restored.result !== bin.days) throw new Error('the year did not go into the bin and back whole');
  process.exitCode = goals.met ? 0 : 1;
});
