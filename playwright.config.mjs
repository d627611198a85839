import { defineConfig } from '@playwright/test';
import { CHROMIUM_PATH, CHROMIUM_ARGS, SEOUL } from './toolkit/chromium.mjs';
import { ADDRESS } from './toolkit/launcher.mjs';

// The page is tested in Debian's Chromium only; Playwright never fetches a browser.
export default defineConfig({
  testDir: 'viewer/tests',
  // The Firefox smoke suite runs under node --test (scripts/test.sh), not here.
  testIgnore: 'firefox/**',
  fullyParallel: true,
  workers: 2,
  timeout: 30_000,
  reporter: [['list']],
  globalSetup: './toolkit/launcher.mjs',
  use: {
    baseURL: ADDRESS,
    browserName: 'chromium',
    // A zone far from Seoul, so nothing passes by accident of the machine's own zone.
    timezoneId: 'America/Los_Angeles',
    locale: SEOUL.locale,
    viewport: SEOUL.viewport,
    launchOptions: { executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS },
  },
});
