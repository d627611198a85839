#!/usr/bin/env node
// Saves screenshots of the viewer served by the real launcher into screenshots/:
// browser mode after importing a sample archive, and phone mode with a host
// that answers a generated day, each at 1280x900 and 390x844; at phone width
// also the settings tab and the export dialog; the calendar and the settings
// tab in browser mode, and a day of 10,000 points (its table as the user
// scrolls to it). It holds port 8765, so run it
// in a private network namespace:
//   scripts/isolated.sh node scripts/screenshots.mjs
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { chromium } from '@playwright/test';
import { chromiumOptions, SEOUL } from '../toolkit/chromium.mjs';
import startLauncher, { ADDRESS } from '../toolkit/launcher.mjs';
import { archiveEntries, dates, dayPoints, XLSX } from '../toolkit/days.mjs';
import { CURRENT, writeDays } from '../toolkit/day-store.mjs';
import { zip } from '../toolkit/zip.mjs';

const root = resolve(import.meta.dirname, '..');
const out = join(root, 'screenshots');
const TODAY = '2024-03-10';
const NOW = Date.parse(`${TODAY}T18:30:00+09:00`);
const SIZES = { wide: SEOUL.viewport, narrow: { width: 390, height: 844 } };

function phoneHost({ options, text }) {
  window.WayloomApp = {
    options: () => JSON.stringify(options),
    records: (date) => (date === options.today ? text : '[]'),
    configure() {}, settings() {}, enabled() {}, export() {},
  };
}

async function newPage(browser, size) {
  const context = await browser.newContext({ ...SEOUL, viewport: SIZES[size], timezoneId: 'America/Los_Angeles' });
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  return page;
}

// The whole page, or only the viewport (a modal dialog's backdrop covers only that).
// For the whole page, the window is made as tall as the page first: table rows are drawn
// only once they are in view, as they are for a user scrolling down to them.
async function shoot(page, name, fullPage = true) {
  const size = page.viewportSize();
  if (fullPage) {
    const height = await page.evaluate(() => document.documentElement.scrollHeight);
    await page.setViewportSize({ width: size.width, height });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  }
  await page.screenshot({ path: join(out, `${name}.png`) });
  await page.setViewportSize(size);
  console.log(join('screenshots', `${name}.png`));
}

async function browserMode(browser, size, archive) {
  const page = await newPage(browser, size);
  await page.goto(ADDRESS);
  await page.locator('#zip').setInputFiles({ name: 'wayloom-sample.zip', mimeType: 'application/zip', buffer: archive });
  await page.getByText('일의 기록을 확인했습니다.').waitFor();
  await page.locator('#map canvas').waitFor();
  await shoot(page, `browser-${size}`);
  await page.getByRole('button', { name: '달력' }).click();
  await page.getByRole('region', { name: '기록 달력' }).waitFor();
  await shoot(page, `browser-${size}-calendar`);
  await page.getByRole('button', { name: '달력' }).click();
  await page.getByRole('searchbox', { name: '기록 검색' }).fill('세종대로');
  await page.getByRole('region', { name: '검색 결과' }).getByRole('listitem').first().waitFor();
  await shoot(page, `browser-${size}-search`);
  await page.getByRole('button', { name: '한눈에 보기' }).click();
  await page.locator('#span-count').filter({ hasText: /경로/ }).waitFor();
  await shoot(page, `browser-${size}-overview`);
  await page.getByRole('button', { name: '날짜별 지도' }).click();
  await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
  await page.getByRole('dialog', { name: '기록 지우기' }).waitFor();
  await shoot(page, `browser-${size}-delete`, false);
  await page.getByRole('button', { name: '지우기', exact: true }).click();
  await page.getByText('1일의 기록을 휴지통으로 옮겼습니다.').waitFor();
  await page.getByRole('button', { name: '지도 설정' }).click();
  await page.locator('#archive-protection').filter({ hasText: /\S/ }).waitFor();
  await page.locator('#bin-days li').first().waitFor();
  await shoot(page, `browser-${size}-settings`);
  await page.context().close();
}

// A day of 10,000 points, put straight into the page's store.
async function longDay(browser, size, day) {
  const page = await newPage(browser, size);
  await page.goto(ADDRESS);
  await page.evaluate(writeDays, { shape: CURRENT, days: [day], type: XLSX });
  await page.locator('#date').fill(day.date);
  await page.getByText('10,000개 지점').waitFor();
  await shoot(page, `browser-${size}-10000`, false);
  // Rows off screen are drawn once scrolled near, so the table is shot where the user sees it.
  await page.locator('#table-pane').scrollIntoViewIfNeeded();
  await page.locator('#rows tr').first().scrollIntoViewIfNeeded();
  await shoot(page, `browser-${size}-10000-table`, false);
  await page.context().close();
}

async function phoneMode(browser, size, text) {
  const page = await newPage(browser, size);
  await page.addInitScript(phoneHost, { options: { enabled: true, start: '07:00', end: '23:00', today: TODAY }, text });
  await page.goto(ADDRESS);
  await page.locator('#map canvas').waitFor();
  await shoot(page, `phone-${size}`);
  if (size === 'narrow') {
    await page.locator('#settings').click();
    await shoot(page, 'phone-narrow-settings');
    await page.locator('#route').click();
    await page.locator('#transfer').click();
    await page.locator('#range').waitFor();
    await shoot(page, 'phone-narrow-export', false);
  }
  await page.context().close();
}

mkdirSync(out, { recursive: true });
const archive = zip(await archiveEntries(dates('2024-03-04', 7), { count: 240, seed: 7 }));
const today = JSON.stringify(dayPoints(TODAY, { count: 180, seed: 11 }));
const long = { date: '2024-03-11', points: dayPoints('2024-03-11', { count: 10000, seed: 3 }) };
const stop = await startLauncher();
const browser = await chromium.launch(chromiumOptions());
try {
  for (const size of Object.keys(SIZES)) {
    await browserMode(browser, size, archive);
    await longDay(browser, size, long);
    await phoneMode(browser, size, today);
  }
} finally {
  await browser.close();
  await stop();
}
