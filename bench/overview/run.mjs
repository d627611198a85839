#!/usr/bin/env node
// Overview benchmark: the "한눈에 보기" tab on ten years of history (3,650 days
// of 500 points, written in the page by toolkit/years.mjs) and on a month of
// 31 days of 10,000 points, each figure from the user's action until the next
// frame is painted, against a baseline measured in the same page: showing a
// day of 10,000 points by a date change. With a map key (the provider's fake)
// it counts the vertices handed to the map per 1,000 pixels of its width.
// Prints medians and ratios; exits 1 when a target is missed.
//   node bench/overview/run.mjs [runs]
import { readFileSync } from 'node:fs';
import { chromium } from '@playwright/test';
import { chromiumOptions, SEOUL } from '../../toolkit/chromium.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';
import { writeYears } from '../../toolkit/years.mjs';
import { V1 } from '../../toolkit/day-store.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import { INDEX_BUILT, countLine } from '../../toolkit/page-texts.mjs';
import { median, targets } from '../../toolkit/bench.mjs';
import { installBench, timeDateChange } from '../../toolkit/bench-page.mjs';
import * as bench from './in-page.mjs';
import { PAGE_FILE } from '../../toolkit/built.mjs';

const RUNS = Number(process.argv[2] || 3);
const html = readFileSync(PAGE_FILE);
const TEN_YEARS = { first: '2015-01-01', last: '2024-12-31' };
const YEAR = { first: '2019-01-01', last: '2019-12-31' };
const MONTH = { first: '2025-03-01', last: '2025-03-31' };
// Days of 10,000 points beside the ten years, for the baseline, outside every range timed there.
const BASELINE = ['2025-06-01', '2025-06-02'];

// A context whose store `write` fills at the viewer's address before the viewer first opens.
async function storeContext(browser, write) {
  const context = await browser.newContext(SEOUL);
  await context.route(ADDRESS, (route) => route.fulfill({ body: html, contentType: 'text/html; charset=utf-8' }));
  await context.route(ADDRESS + 'before', (route) => route.fulfill({ body: '<!doctype html>', contentType: 'text/html' }));
  const page = await context.newPage();
  await page.goto(ADDRESS + 'before');
  for (const args of write) await page.evaluate(writeYears, { ...args, shape: V1 });
  await page.close();
  return context;
}

// A page of the viewer in that context, once every stored day is digested: the first page
// opened on a store, without a key, digests it; with a key (the provider's fake), a later one.
async function open(context, { key } = {}) {
  const page = await context.newPage();
  await page.addInitScript(installBench);
  if (key) {
    await page.addInitScript((k) => localStorage.setItem('wayloom-map-key', k), key);
    await naverFake(page);
  }
  await page.goto(ADDRESS);
  // The first page to open the store digests it; a later one finds it done.
  if (key) await page.waitForFunction(() => browsing.dates.length > 0);
  else await page.waitForFunction((built) => el('status').textContent === built, INDEX_BUILT, { timeout: 900_000 });
  if (key) await page.waitForFunction(() => window.__naver?.map);
  return page;
}

async function dateChange(page, date) {
  await page.evaluate(bench.showDayTab);
  const result = await page.evaluate(timeDateChange, date);
  if (result.count !== countLine(date, 10000)) throw new Error(`the day was not shown: ${result.count}`);
  return result.took;
}

// Opens the tab from a day of `date`, chosen as the user chooses it: how long the tab took.
async function openOn(page, date) {
  await page.evaluate(bench.showDayTab);
  await page.evaluate(timeDateChange, date);
  return page.evaluate(bench.openOverview);
}

async function span(page, range, cold = false) {
  const result = await page.evaluate(bench.timeSpan, { ...range, cold });
  if (!/^[\d,]+일 · 경로 /.test(result.count)) throw new Error(`the range was not drawn: ${result.count}`);
  return result;
}

const started = Date.now();
const browser = await chromium.launch(chromiumOptions());
try {
  const years = await storeContext(browser, [{ first: TEN_YEARS.first, days: 3650, points: 500 },
    { first: BASELINE[0], days: 2, points: 10000, seed: 11 }]);
  const month = await storeContext(browser, [{ first: MONTH.first, days: 31, points: 10000, seed: 13 }]);
  const pages = { years: await open(years), month: await open(month) };
  const client = await years.newCDPSession(pages.years);
  await client.send('HeapProfiler.collectGarbage');
  const heapBefore = (await client.send('Runtime.getHeapUsage')).usedSize;
  const firstOpening = await openOn(pages.years, YEAR.first);
  await openOn(pages.month, MONTH.first);
  console.log(`set-up: ${((Date.now() - started) / 1000).toFixed(0)} s (writing the stores, the page digesting them)`);

  const rounds = [];
  for (let i = 0; i < RUNS + 1; i++) {
    const f = {};
    f.baseline = await dateChange(pages.years, BASELINE[i % 2]);
    await pages.years.evaluate(timeDateChange, YEAR.first);
    f.again = await pages.years.evaluate(bench.timeOpeningAgain, YEAR.first.slice(0, 4));
    const turn = await pages.years.evaluate(bench.timeYearTurn, i % 2 ? 'year-after' : 'year-before');
    f.yearTurn = turn.took;
    f.yearCold = (await span(pages.years, YEAR, true)).took;
    f.year = (await span(pages.years, YEAR)).took;
    f.tenCold = (await span(pages.years, TEN_YEARS, true)).took;
    f.ten = (await span(pages.years, TEN_YEARS)).took;
    f.monthBaseline = await dateChange(pages.month, `2025-03-${String(10 + (i % 2)).padStart(2, '0')}`);
    await openOn(pages.month, MONTH.first);
    f.monthCold = (await span(pages.month, MONTH, true)).took;
    f.month = (await span(pages.month, MONTH)).took;
    rounds.push(f);
  }
  rounds.shift();  // the first round warms the pages up
  const m = Object.fromEntries(Object.keys(rounds[0]).map((name) => [name, median(rounds.map((r) => r[name]))]));
  await pages.years.evaluate(bench.timeSpan, { ...TEN_YEARS });
  await client.send('HeapProfiler.collectGarbage');
  const heapAfter = (await client.send('Runtime.getHeapUsage')).usedSize;

  // The same ranges on the map, with the provider's fake.
  const mapped = { years: await open(years, { key: 'bench' }), month: await open(month, { key: 'bench' }) };
  await openOn(mapped.years, YEAR.first);
  await openOn(mapped.month, MONTH.first);
  const onMap = [['one year', mapped.years, YEAR], ['ten years', mapped.years, TEN_YEARS], ['the month', mapped.month, MONTH]];
  const maps = [];
  for (const [name, page, range] of onMap) maps.push({ name, ...(await span(page, range)) });

  const goals = targets();
  const { check } = goals;
  const row = (name, ms, note = '') => console.log(`${name.padEnd(52)}${ms.toFixed(1).padStart(8)} ms  ${note}`);
  const ratio = (ms, base, limit) => `x${(ms / base).toFixed(2)} of a date change ${limit ? check(ms / base, limit) : ''}`;
  const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
  console.log(`overview benchmark: median of ${RUNS} runs, Chromium ${browser.version()}`);
  row('baseline: a date change to a 10,000-point day', m.baseline);
  row('a year\'s grid, totals and months (year turned)', m.yearTurn, ratio(m.yearTurn, m.baseline, 0.2));
  row('the tab opened again (its grid, totals and months)', m.again, ratio(m.again, m.baseline, 0.2));
  row('routes of one year (182,500 points)', m.year, ratio(m.year, m.baseline, 1));
  row('  the same, first drawing (read from the store)', m.yearCold, ratio(m.yearCold, m.baseline));
  row('routes of ten years (1,825,000 points)', m.ten, ratio(m.ten, m.baseline, 2));
  row('  the same, first drawing (read from the store)', m.tenCold, ratio(m.tenCold, m.baseline));
  row('month store baseline: a date change', m.monthBaseline);
  row('routes of 31 days of 10,000 points', m.month, ratio(m.month, m.monthBaseline, 1));
  row('  the same, first drawing (read from the store)', m.monthCold, ratio(m.monthCold, m.monthBaseline));
  row('opening the tab the first time (all digests loaded)', firstOpening, ratio(firstOpening, m.baseline));
  for (const { name, vertices, width, count } of maps) {
    const per = vertices / width * 1000;
    console.log(`${('map, ' + name + ': vertices per 1,000 px of width').padEnd(52)}${per.toFixed(0).padStart(8)}     `
      + `${check(per, 5000)} (${vertices} vertices, ${width} px; ${count})`);
  }
  console.log(`${'JS heap after drawing ten years'.padEnd(52)}${mib(heapAfter).padStart(11)}  (before the tab opened: ${mib(heapBefore)})`);
  process.exitCode = goals.met ? 0 : 1;
} finally {
  await browser.close();
}
