#!/usr/bin/env node
// Day benchmark: days of 10,000 points in Chromium, each figure from the
// user's action until the next frame is painted, against a floor measured in
// the same run: building the same 10,000 rows into a fragment that is never
// inserted. Prints medians and ratios; exits 1 when a target is missed.
//   node bench/day/run.mjs [runs]
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';
import { chromiumOptions } from '../../toolkit/chromium.mjs';
import { dates, dayPoints } from '../../toolkit/days.mjs';
import { CURRENT, writeDays } from '../../toolkit/day-store.mjs';
import { naverFake } from '../../toolkit/naver-fake.mjs';
import * as bench from './in-page.mjs';

const ORIGIN = 'http://localhost:8765/';
const RUNS = Number(process.argv[2] || 5);
const DATES = ['2024-03-08', '2024-03-09'];
const html = readFileSync(resolve(import.meta.dirname, '../../viewer/index.html'));
const days = DATES.map((date) => ({ date, points: dayPoints(date, { count: 10000, seed: 3 }) }));
const texts = Object.fromEntries(days.map((d) => [d.date, JSON.stringify(d.points)]));
// Ten years of one-point days, for browsing.
const YEARS = dates('2015-01-01', 3650);

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// A fresh page with the viewer served from memory: the benchmark needs no port.
async function open(browser, host) {
  const context = await browser.newContext({ locale: 'ko-KR', timezoneId: 'Asia/Seoul', viewport: { width: 1280, height: 900 } });
  await context.route(ORIGIN, (route) => route.fulfill({ body: html, contentType: 'text/html; charset=utf-8' }));
  const tab = await context.newPage();
  await tab.addInitScript(bench.installBench);
  if (host) await tab.addInitScript(bench.installHost, host);
  if (host?.key) await naverFake(tab);
  await tab.goto(ORIGIN);
  if (host?.key) await tab.waitForFunction(() => window.__naver?.map);
  return tab;
}

function expectShown({ count }) {
  if (!/ · 10,0\d\d개 지점$/.test(count)) throw new Error(`the day was not shown: ${count}`);
}

// One round of every measurement, taken in turn so that the machine's own
// load falls on all of them alike. Each date change shows the other date, so
// it rebuilds the whole day.
async function round(pages, i) {
  const date = DATES[i % 2];
  const figures = {};
  const change = async (name, page) => {
    const result = await page.evaluate(bench.timeDateChange, date);
    expectShown(result);
    figures[name] = result.took;
  };
  figures.floor = await pages.desk.evaluate(bench.timeFloor, days[i % 2].points);
  await change('browserChange', pages.desk);
  figures.selectButton = await pages.desk.evaluate(bench.timeSelect, 4321);
  figures.selectLast = await pages.desk.evaluate(bench.timeSelect, -1);
  await change('phoneChange', pages.phone);
  figures.pollSame = await pages.phone.evaluate(bench.timePoll);
  figures.pollAdding = await pages.phone.evaluate(bench.timePollAdding, date);
  figures.story = await pages.phone.evaluate(bench.timeStory);
  const browsing = await pages.years.evaluate(bench.timeBrowsing, '2019-06-15');
  if (browsing.dates !== YEARS.length) throw new Error(`${browsing.dates} dates listed, not ${YEARS.length}`);
  figures.listDates = browsing.listed;
  figures.stepDay = browsing.stepped;
  await change('mapChange', pages.mapped);
  figures.selectPick = await pages.mapped.evaluate(bench.timePick, 6789);
  return figures;
}

const browser = await chromium.launch(chromiumOptions());
try {
  const pages = {
    desk: await open(browser, null),
    phone: await open(browser, { texts, copies: 4 }),
    mapped: await open(browser, { texts, copies: 4, key: 'bench' }),
    years: await open(browser, null),
  };
  await pages.desk.evaluate(writeDays, { shape: CURRENT, days, type: '' });
  await pages.years.evaluate(writeDays, { shape: CURRENT, days: YEARS.map((date) => ({ date, points: dayPoints(date, { count: 1 }) })), type: '' });
  const rounds = [];
  for (let i = 0; i < RUNS + 1; i++) rounds.push(await round(pages, i));
  rounds.shift();  // the first round warms the pages up
  const m = Object.fromEntries(Object.keys(rounds[0]).map((name) => [name, median(rounds.map((r) => r[name]))]));

  let met = true;
  const check = (value, limit) => {
    met &&= value <= limit;
    return `(target <= ${limit}: ${value <= limit ? 'met' : 'MISSED'})`;
  };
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
  process.exitCode = met ? 0 : 1;
} finally {
  await browser.close();
}
