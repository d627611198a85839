#!/usr/bin/env node
// Day benchmark: days of 10,000 points in Chromium, each figure from the
// user's action until the next frame is painted, against a floor measured in
// the same run: building the same 10,000 rows into a fragment that is never
// inserted. Then phone mode at a phone's speed (the CPU throttled 4x, a
// 390x800 screen): opening a day of 10,000 points against one of 2,000, and a
// poll and a selection against that opening, each with its longest task.
// Prints medians and ratios; exits 1 when a target is missed.
//   node bench/day/run.mjs [runs]
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { chromium } from '@playwright/test';
import { chromiumOptions, SEOUL } from '../../toolkit/chromium.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';
import { dates, dayPoints } from '../../toolkit/days.mjs';
import { CURRENT, writeDays } from '../../toolkit/day-store.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import { median, targets } from '../../toolkit/bench.mjs';
import { installBench, timeDateChange } from '../../toolkit/bench-page.mjs';
import * as bench from './in-page.mjs';
import { PAGE_FILE } from '../../toolkit/built.mjs';

const RUNS = Number(process.argv[2] || 5);
const DATES = ['2024-03-08', '2024-03-09'];
const SHORT = ['2024-03-06', '2024-03-07'];  // days of 2,000 points, for phone speed
const THROTTLE = 4;
const html = readFileSync(PAGE_FILE);
const days = DATES.map((date) => ({ date, points: dayPoints(date, { count: 10000, seed: 3 }) }));
const texts = Object.fromEntries(days.map((d) => [d.date, JSON.stringify(d.points)]));
const shortTexts = Object.fromEntries(SHORT.map((date) => [date, JSON.stringify(dayPoints(date, { count: 2000, seed: 3 }))]));
// Ten years of one-point days, for browsing.
const YEARS = dates('2015-01-01', 3650);

// A fresh page with the viewer served from memory: the benchmark needs no port.
async function open(browser, host, viewport = SEOUL.viewport) {
  const context = await browser.newContext({ ...SEOUL, viewport });
  await context.route(ADDRESS, (route) => route.fulfill({ body: html, contentType: 'text/html; charset=utf-8' }));
  const tab = await context.newPage();
  await tab.addInitScript(installBench);
  if (host) await tab.addInitScript(bench.installHost, host);
  if (host?.key) await naverFake(tab);
  await tab.goto(ADDRESS);
  if (host?.key) await tab.waitForFunction(() => window.__naver?.map);
  return tab;
}

// A phone's page: a phone's screen and the CPU slowed down as much as a phone's is.
async function openPhone(browser) {
  const tab = await open(browser, { texts: { ...texts, ...shortTexts }, copies: 4 }, { width: 390, height: 800 });
  const cdp = await tab.context().newCDPSession(tab);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
  return { tab, cdp };
}

function expectShown({ count }, thousands = '10') {
  if (!new RegExp(` · ${thousands},0\\d\\d개 지점$`).test(count)) throw new Error(`the day was not shown: ${count}`);
}

// One round of every measurement, taken in turn so that the machine's own
// load falls on all of them alike. Each date change shows the other date, so
// it rebuilds the whole day.
async function round(pages, i) {
  const date = DATES[i % 2];
  const figures = {};
  const change = async (name, page) => {
    const result = await page.evaluate(timeDateChange, date);
    expectShown(result);
    figures[name] = result.took;
  };
  figures.floor = await pages.desk.evaluate(bench.timeFloor, days[i % 2].points);
  await change('browserChange', pages.desk);
  figures.selectButton = await pages.desk.evaluate(bench.timeSelect, 4321);
  figures.selectLast = await pages.desk.evaluate(bench.timeSelect, -1);
  await change('phoneChange', pages.phone);
  figures.pollSame = await pages.phone.evaluate(bench.timePoll);
  figures.pollAdding = (await pages.phone.evaluate(bench.timePollAdding, date)).took;
  figures.story = await pages.phone.evaluate(bench.timeStory);
  const browsing = await pages.years.evaluate(bench.timeBrowsing, '2019-06-15');
  if (browsing.dates !== YEARS.length) throw new Error(`${browsing.dates} dates listed, not ${YEARS.length}`);
  figures.listDates = browsing.listed;
  figures.stepDay = browsing.stepped;
  await change('mapChange', pages.mapped);
  figures.selectPick = await pages.mapped.evaluate(bench.timePick, 6789);
  Object.assign(figures, await phoneRound(pages.slow.tab, i));
  return figures;
}

// At phone speed: each day opened after another of its length, then a poll adding a point to
// the long day and the last point selected after scrolling to it; each with its longest task.
async function phoneRound(page, i) {
  const figures = {};
  const take = (name, { took, longest }) => Object.assign(figures, { [name]: took, [name + 'Task']: longest });
  const open = async (name, pair, thousands) => {
    await page.evaluate(timeDateChange, pair[(i + 1) % 2]);
    const result = await page.evaluate(timeDateChange, pair[i % 2]);
    expectShown(result, thousands);
    take(name, result);
  };
  await open('openShort', SHORT, '2');
  await open('openLong', DATES, '10');
  take('pollLong', await page.evaluate(bench.timePollAdding, DATES[i % 2]));
  take('selectLong', await page.evaluate(bench.timeSelectScrolled));
  return figures;
}

// The JS heap after a full collection, and the document's nodes, with the page as it is.
async function heapOf(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const { nodes } = await cdp.send('Memory.getDOMCounters');
  return { heap: usedSize, nodes };
}

const browser = await chromium.launch(chromiumOptions());
try {
  const pages = {
    desk: await open(browser, null),
    phone: await open(browser, { texts, copies: 4 }),
    mapped: await open(browser, { texts, copies: 4, key: 'bench' }),
    years: await open(browser, null),
    slow: await openPhone(browser),
  };
  const loadBefore = loadavg()[0];
  await pages.desk.evaluate(writeDays, { shape: CURRENT, days, type: '' });
  await pages.years.evaluate(writeDays, { shape: CURRENT, days: YEARS.map((date) => ({ date, points: dayPoints(date, { count: 1 }) })), type: '' });
  const rounds = [];
  for (let i = 0; i < RUNS + 1; i++) rounds.push(await round(pages, i));
  rounds.shift();  // the first round warms the pages up
  const m = Object.fromEntries(Object.keys(rounds[0]).map((name) => [name, median(rounds.map((r) => r[name]))]));
  const held = await heapOf(pages.slow.cdp);
  const loadAfter = loadavg()[0];

  const goals = targets();
  const { check } = goals;
  const row = (name, ms, note = '') => console.log(`${name.padEnd(44)}${ms.toFixed(1).padStart(8)} ms  ${note}`);
  const ratio = (ms, limit, aim) => `x${(ms / m.floor).toFixed(2)} of the floor ${check(ms / m.floor, limit)}, aim <= ${aim}`;
  console.log(`day benchmark: 10,000 points, median of ${RUNS} runs, Chromium ${browser.version()}`);
  row('floor: 10,000 rows built, never inserted', m.floor);
  row('date change, browser mode (schematic)', m.browserChange, ratio(m.browserChange, 2.5, 1.5));
  row('date change, phone mode (schematic)', m.phoneChange, ratio(m.phoneChange, 2.5, 1.5));
  row('date change, phone mode (map)', m.mapChange, ratio(m.mapChange, 2.5, 1.5));
  row('select: a time button', m.selectButton, check(m.selectButton, 50));
  row('select: the last row, scrolled to', m.selectLast, check(m.selectLast, 50));
  row('select: a pick on the map', m.selectPick, check(m.selectPick, 50));
  row('poll, phone mode, same points', m.pollSame, `x${(m.pollSame / m.phoneChange).toFixed(3)} of a date change ${check(m.pollSame / m.phoneChange, 0.1)}`);
  row('poll, phone mode, one point added', m.pollAdding, `${check(m.pollAdding, 60)}, `
    + `x${(m.pollAdding / m.phoneChange).toFixed(3)} of a date change ${check(m.pollAdding / m.phoneChange, 0.1)}`);
  row('summary and stays of the day, alone', m.story, check(m.story, 10));
  row(`3,650 stored days: list them, draw a month`, m.listDates, check(m.listDates, 50));
  row('3,650 stored days: step to the next one', m.stepDay, '(without the day\'s own refresh)');
  console.log(`\nphone mode at phone speed: CPU throttled ${THROTTLE}x, 390x800, median of ${RUNS} runs`);
  const task = (name) => `longest task ${m[name + 'Task'] ? m[name + 'Task'].toFixed(0) + ' ms' : '< 50 ms'}`;
  const ofOpen = (name, limit, aim) => `x${(m[name] / m.openLong).toFixed(3)} of opening it `
    + `${check(m[name] / m.openLong, limit)}${aim ? `, aim <= ${aim}` : ''}; ${task(name)}`;
  row('open a day of 2,000 points', m.openShort, task('openShort'));
  row('open a day of 10,000 points', m.openLong, `x${(m.openLong / m.openShort).toFixed(2)} of 2,000 `
    + `${check(m.openLong / m.openShort, 2)}; ${task('openLong')}`);
  row('10,000 points: a poll adding one point', m.pollLong, ofOpen('pollLong', 0.1, 0.05));
  row('10,000 points: the last one, scrolled to, selected', m.selectLong, ofOpen('selectLong', 0.1));
  console.log(`with the day of 10,000 points shown: JS heap ${(held.heap / 1048576).toFixed(1)} MiB, ${held.nodes} DOM nodes`);
  console.log(`machine load (1-minute average, 2 cores): ${loadBefore.toFixed(2)} at the start, ${loadAfter.toFixed(2)} at the end`);
  process.exitCode = goals.met ? 0 : 1;
} finally {
  await browser.close();
}
