// Test fixtures for the viewer page: the page's clock, and `phone`, which
// opens the page with the fake phone host of bridge.mjs in the window, sets
// what it answers and reads the calls it recorded.
import { test as base, expect } from '@playwright/test';
import { installBridge, hostState, bridgeCalls, actionsOf } from './bridge.mjs';
import { countLine } from '../../../toolkit/page-texts.mjs';

// A Seoul instant: seoul('2024-03-09', '10:00:00') -> ms since the epoch.
export function seoul(date, time = '00:00:00') {
  return Date.parse(`${date}T${time}+09:00`);
}

export const TODAY = '2024-03-09';
export const NOW = seoul(TODAY, '10:00:00');

// Fake timers stopped at `time`: the 5-second poll runs only when a test says so.
export async function pauseClock(page, time = NOW) {
  await page.clock.install({ time: time - 1000 });
  await page.clock.pauseAt(time);
}

// One phone-mode poll.
export async function poll(page) {
  await page.clock.runFor(5000);
}

export const test = base.extend({
  phone: async ({ page }, use) => {
    const open = async (state = {}) => {
      await page.addInitScript(installBridge, hostState(state));
      await page.goto('/');
    };
    await use({
      // Opens the page in phone mode. state: { options, days: { date: points }, recordsText, fail: { name: message } }
      open,
      // Opens phone mode at NOW with the clock paused, the host answering `points` for
      // TODAY (and whatever else `state` gives), and waits until that day is shown.
      async openDay(points, state = {}) {
        await pauseClock(page);
        await open({ ...state, days: { [TODAY]: points, ...state.days } });
        await expect(page.locator('#count')).toHaveText(countLine(TODAY, points.length));
      },
      // Changes what the host answers from now on (shallow merge).
      async set(patch) {
        await page.evaluate((p) => Object.assign(window.__phone.state, p), patch);
      },
      async calls(name) {
        const all = await page.evaluate(bridgeCalls);
        return name ? all.filter((c) => c[0] === name) : all;
      },
      // Bridge calls that change the host's state, in order.
      async actions() {
        return actionsOf(await page.evaluate(bridgeCalls));
      },
    });
  },
});

export { expect };

// One route point at a Seoul time, near Seoul City Hall, with its addresses; `more` overrides any key.
export function point(date, time, more = {}) {
  return {
    ms: seoul(date, time), lat: 37.5663, lon: 126.9779,
    region: '서울특별시 중구 명동', road: '서울특별시 중구 세종대로 110', lot: '서울특별시 중구 태평로1가 31', ...more,
  };
}

// Route points from [time, lat, lon] triples on one Seoul date.
export function pointsOn(date, rows) {
  return rows.map(([time, lat, lon], i) => ({
    ms: seoul(date, time), lat, lon, region: `지역 ${i + 1}`, road: `도로 ${i + 1}`, lot: `지번 ${i + 1}`,
  }));
}
