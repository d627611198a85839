// Test fixtures for the viewer page: the page's clock; `phone`, which opens
// the page with the fake phone host of bridge.mjs in the window, sets what it
// answers and reads the calls it recorded; and a watch on every page a test
// opens, which fails the test on an error the page left uncaught.
import { test as base, expect } from '@playwright/test';
import { installBridge, hostState, bridgeCalls, actionsOf } from './bridge.mjs';
import { countLine } from '../../../toolkit/page-texts.mjs';

// A Seoul instant: seoul('2024-03-09', '10:00:00') -> ms since the epoch.
export function seoul(date, time = '00:00:00') {
  return Date.parse(`${date}T${time}+09:00`);
}

export const TODAY = '2024-03-09';
export const NOW = seoul(TODAY, '10:00:00');

// Fake timers stopped at `time`: the 5-second poll runs only when a test says so. The clock is
// installed a minute early and runs until paused, which only goes forward: on a busy machine a
// second between the two was not always enough. (It is installed before the page opens: no
// timer of the page runs in that minute.)
export async function pauseClock(page, time = NOW) {
  await page.clock.install({ time: time - 60_000 });
  await page.clock.pauseAt(time);
}

// One phone-mode poll.
export async function poll(page) {
  await page.clock.runFor(5000);
}

// Whether an error message is one of those a test provokes on purpose: each a whole message or a pattern.
function expected(message, allowed) {
  return allowed.some((one) => (typeof one === 'string' ? message === one : one.test(message)));
}

// A failure naming the errors the page left uncaught, if any. The page's stacks are what tell
// where: they stand as this failure's stack, in place of its own frames, which would only name a
// fixture.
function failOn(errors) {
  if (!errors.length) return;
  const failure = new Error(`uncaught in the page: ${errors.map((e) => `${e.name}: ${e.message}`).join('; ')}`);
  failure.stack = [failure.message, ...errors.map((e) => e.stack ?? `${e.name}: ${e.message}`)].join('\n');
  throw failure;
}

// Records the errors left uncaught in every page of `context`, but those `allowed`; the function
// it answers then fails with all of them, each with its message and stack.
function watchErrors(context, allowed) {
  const errors = [];
  const watch = (page) => page.on('pageerror', (error) => {
    if (!expected(error.message, allowed)) errors.push(error);
  });
  context.pages().forEach(watch);
  context.on('page', watch);
  return () => failOn(errors);
}

export const test = base.extend({
  // The messages of the errors a test makes the page throw on purpose (test.use({ pageErrors: [...] }));
  // any other error left uncaught in a page fails the test once it is done.
  pageErrors: [[], { option: true }],
  // Every page of the test's browser context is watched, the test's `page` among them.
  context: async ({ context, pageErrors }, use) => {
    const check = watchErrors(context, pageErrors);
    await use(context);
    check();
  },
  // A second, empty profile (a context of its own, as after clearing the site's data), with the
  // test's own settings, its pages watched like the test's own.
  freshContext: async ({ browser, pageErrors }, use, info) => {
    const { baseURL, locale, timezoneId, viewport } = info.project.use;
    const context = await browser.newContext({ baseURL, locale, timezoneId, viewport });
    const check = watchErrors(context, pageErrors);
    await use(context);
    await context.close();
    check();
  },
  // The viewer opened once for each worker, in browser mode on an empty store, for the tests
  // that only hand the page's own functions what to read (the readers of archives and of files
  // from elsewhere) and leave nothing behind: a page of its own for each such test costs the run
  // more than the test. A test that fails takes its worker, and so this page, with it.
  workerPage: [async ({ browser }, use, info) => {
    const { baseURL, locale, timezoneId, viewport } = info.project.use;
    const context = await browser.newContext({ baseURL, locale, timezoneId, viewport });
    const page = await context.newPage();
    await page.goto('/');
    await use(page);
    await context.close();
  }, { scope: 'worker' }],
  // That page for one test, watched for the errors the test leaves uncaught in it.
  sharedPage: async ({ workerPage, pageErrors }, use) => {
    const errors = [];
    const hear = (error) => {
      if (!expected(error.message, pageErrors)) errors.push(error);
    };
    workerPage.on('pageerror', hear);
    await use(workerPage);
    workerPage.off('pageerror', hear);
    failOn(errors);
  },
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

// The same fixtures, but with the worker's page (sharedPage) as `page`: for test files whose
// every test only runs the page's own functions on what it hands them.
export const testOnSharedPage = test.extend({
  page: async ({ sharedPage }, use) => {
    await use(sharedPage);
  },
});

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
