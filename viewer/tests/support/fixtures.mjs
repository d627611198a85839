// Test fixtures for the viewer page. `phone` stands in for the phone host's
// bridge: it is placed into the window before the page script runs, answers
// from a state the test sets, and records every call the page makes.
import { test as base, expect } from '@playwright/test';

function installBridge(initial) {
  const state = initial;
  const calls = [];
  const answer = (name, value) => {
    const failure = state.fail && state.fail[name];
    if (failure) throw new Error(failure);
    return value;
  };
  window.__phone = { state, calls };
  window.WayloomApp = {
    options() {
      calls.push(['options']);
      return answer('options', typeof state.options === 'string' ? state.options : JSON.stringify(state.options));
    },
    records(date) {
      calls.push(['records', date]);
      if (state.recordsText !== undefined) return answer('records', state.recordsText);
      return answer('records', JSON.stringify(state.days[date] ?? []));
    },
    configure() { calls.push(['configure']); answer('configure'); },
    settings(start, end) { calls.push(['settings', start, end]); answer('settings'); },
    enabled(on) { calls.push(['enabled', on]); answer('enabled'); },
    export(first, last) { calls.push(['export', first, last]); answer('export'); },
  };
}

export const test = base.extend({
  phone: async ({ page }, use) => {
    await use({
      // Opens the page in phone mode. state: { options, days: { date: points }, recordsText, fail: { name: message } }
      async open(state = {}) {
        await page.addInitScript(installBridge, { options: {}, days: {}, fail: {}, ...state });
        await page.goto('/');
      },
      // Changes what the host answers from now on (shallow merge).
      async set(patch) {
        await page.evaluate((p) => Object.assign(window.__phone.state, p), patch);
      },
      async calls(name) {
        const all = await page.evaluate(() => window.__phone.calls);
        return name ? all.filter((c) => c[0] === name) : all;
      },
      // Bridge calls that change the host's state, in order.
      async actions() {
        const all = await page.evaluate(() => window.__phone.calls);
        return all.filter((c) => !['options', 'records'].includes(c[0]));
      },
    });
  },
});

export { expect };

// A Seoul instant: seoul('2024-03-09', '10:00:00') -> ms since the epoch.
export function seoul(date, time = '00:00:00') {
  return Date.parse(`${date}T${time}+09:00`);
}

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
