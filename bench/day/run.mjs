#!/usr/bin/env node
// Day benchmark: a day of 10,000 points in Chromium. Measures a refresh that
// shows a new day (browser and phone mode), a phone-mode poll that brings the
// same points again, and, in the same run, the floor: the same rows built into
// a table with nothing else. Prints medians and the ratios against the targets
// (refresh < 2x floor, poll < 0.1x refresh); exits 1 when one is missed.
//   node bench/day/run.mjs [runs]
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';
import { chromiumOptions } from '../../toolkit/chromium.mjs';
import { dayPoints } from '../../toolkit/days.mjs';
import { timeRefresh, timeFloor, installHost } from './in-page.mjs';
import { putDays } from '../../toolkit/store-days.mjs';

const ORIGIN = 'http://localhost:8765/';
const RUNS = Number(process.argv[2] || 5);
const DATES = ['2024-03-08', '2024-03-09'];
const page = readFileSync(resolve(import.meta.dirname, '../../viewer/index.html'));
const days = DATES.map((date) => ({ date, points: dayPoints(date, { count: 10000, seed: 3 }) }));

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// A fresh page with the viewer served from memory: the benchmark needs no port.
async function open(browser, host) {
  const context = await browser.newContext({ locale: 'ko-KR', timezoneId: 'Asia/Seoul', viewport: { width: 1280, height: 900 } });
  await context.route(ORIGIN, (route) => route.fulfill({ body: page, contentType: 'text/html; charset=utf-8' }));
  const tab = await context.newPage();
  if (host) await tab.addInitScript(installHost, host);
  await tab.goto(ORIGIN);
  return tab;
}

// One round: a refresh of each mode, the floor and a poll, taken in turn so
// that the machine's own load falls on all of them alike. Every refresh shows a
// date other than the one on screen, so each rebuilds the whole day.
async function round(desk, phone, i) {
  const date = DATES[i % 2];
  const browserRefresh = await desk.evaluate(timeRefresh, date);
  const floorMs = await desk.evaluate(timeFloor, days[i % 2].points);
  const phoneRefresh = await phone.evaluate(timeRefresh, date);
  const pollMs = (await phone.evaluate(timeRefresh, date)).took;
  for (const { count } of [browserRefresh, phoneRefresh]) {
    if (!count.endsWith('10,000개 지점')) throw new Error(`the day was not shown: ${count}`);
  }
  return { floorMs, browserMs: browserRefresh.took, phoneMs: phoneRefresh.took, pollMs };
}

const browser = await chromium.launch(chromiumOptions());
try {
  const desk = await open(browser, null);
  await desk.evaluate(putDays, { list: days, type: '' });
  const texts = Object.fromEntries(days.map((d) => [d.date, JSON.stringify(d.points)]));
  const phone = await open(browser, { texts, copies: 4 });
  const rounds = [];
  for (let i = 0; i < RUNS + 1; i++) rounds.push(await round(desk, phone, i));
  rounds.shift();  // the first round warms the pages up
  const { floorMs, browserMs, phoneMs, pollMs } = Object.fromEntries(['floorMs', 'browserMs', 'phoneMs', 'pollMs']
    .map((name) => [name, median(rounds.map((r) => r[name]))]));

  const row = (name, ms, ratio = '') => console.log(`${name.padEnd(40)}${ms.toFixed(1).padStart(8)} ms  ${ratio}`);
  const mark = (value, limit) => `${value.toFixed(3)}  (target < ${limit}: ${value < limit ? 'met' : 'MISSED'})`;
  console.log(`day benchmark: 10,000 points, median of ${RUNS} runs, Chromium ${browser.version()}`);
  row('floor: 10,000 rows into a table', floorMs);
  row('refresh, browser mode, new day', browserMs, `refresh/floor ${mark(browserMs / floorMs, 2)}`);
  row('refresh, phone mode, new day', phoneMs, `refresh/floor ${mark(phoneMs / floorMs, 2)}`);
  row('poll, phone mode, same points', pollMs, `poll/refresh  ${mark(pollMs / phoneMs, 0.1)}`);
  const met = browserMs < 2 * floorMs && phoneMs < 2 * floorMs && pollMs < 0.1 * phoneMs;
  process.exitCode = met ? 0 : 1;
} finally {
  await browser.close();
}
