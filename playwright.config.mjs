import { defineConfig } from '@playwright/test';
import { CHROMIUM_PATH, CHROMIUM_ARGS } from './toolkit/chromium.mjs';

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
    baseURL: 'http://localhost:8765/',
    browserName: 'chromium',
    // A zone far from Seoul, so nothing passes by accident of the machine's own zone.
    timezoneId: 'America/Los_Angeles',
    locale: 'ko-KR',
    viewport: { width: 1280, height: 900 },
    launchOptions: { executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS },
  },
});
