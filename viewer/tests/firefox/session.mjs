// The Firefox suite's session: the real launcher serving the page on
// localhost:8765 and one Firefox ESR for the whole file. Each test opens the
// page in a browser context of its own (its own storage), with the zone and
// the clock set for that context and, in phone mode, the fake phone host.
import assert from 'node:assert/strict';
import startLauncher, { ADDRESS } from '../../../toolkit/launcher.mjs';
import { launchFirefox } from '../../../toolkit/firefox.mjs';
import { installBridge, hostState } from '../support/bridge.mjs';
import { fixClock } from './clock.mjs';

// A zone far from Seoul, so nothing passes by accident of the machine's own zone.
export const ZONE = 'America/Los_Angeles';

export async function startSession() {
  const stopLauncher = await startLauncher();
  let browser;
  try {
    browser = await launchFirefox();
  } catch (error) {
    await stopLauncher();
    throw error;
  }
  return {
    open: (settings) => openPage(browser, settings),
    async stop() {
      await browser.close();
      await stopLauncher();
    },
  };
}

// now: ms since the epoch that the page takes for the current instant.
// host: the fake phone host's state (see bridge.mjs); without it, browser mode.
// Every error the page's script throws is kept in `errors`.
async function openPage(browser, { now, host }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // BiDi sets the zone for the context's one tab; it holds across its navigations.
  await page.emulateTimezone(ZONE);
  await page.evaluateOnNewDocument(fixClock, now);
  if (host) await page.evaluateOnNewDocument(installBridge, hostState(host));
  await page.goto(ADDRESS);
  const clock = await page.evaluate(() => [Intl.DateTimeFormat().resolvedOptions().timeZone, Date.now()]);
  assert.deepEqual(clock, [ZONE, now], 'the zone and clock the page runs with');
  return { page, errors, close: () => context.close() };
}
