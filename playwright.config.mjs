import { defineConfig } from '@playwright/test';

// The page is tested in Debian's Chromium only; Playwright never fetches a browser.
export default defineConfig({
  testDir: 'viewer/tests',
  fullyParallel: true,
  workers: 2,
  timeout: 30_000,
  reporter: [['list']],
  globalSetup: './viewer/tests/support/launcher.mjs',
  use: {
    baseURL: 'http://localhost:8765/',
    browserName: 'chromium',
    // A zone far from Seoul, so nothing passes by accident of the machine's own zone.
    timezoneId: 'America/Los_Angeles',
    locale: 'ko-KR',
    viewport: { width: 1280, height: 900 },
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    },
  },
});
