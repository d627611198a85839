// A benchmark's surroundings: a private network namespace, the real launcher
// serving the current page, and Debian's Chromium.
import { spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { chromium } from '@playwright/test';
import { chromiumOptions, SEOUL } from './chromium.mjs';
import startLauncher, { ADDRESS } from './launcher.mjs';

const root = resolve(import.meta.dirname, '..');

// Port 8765 is shared on this machine, so each run gets a loopback of its own:
// the script runs itself again inside scripts/isolated.sh.
export function isolate() {
  if (process.env.WAYLOOM_BENCH_ISOLATED) return;
  const run = spawnSync(resolve(root, 'scripts/isolated.sh'), [process.execPath, ...process.argv.slice(1)], {
    stdio: 'inherit', env: { ...process.env, WAYLOOM_BENCH_ISOLATED: '1' },
  });
  process.exit(run.status ?? 1);
}

// Runs work(browser) with the launcher serving and Chromium started; stops both after.
export async function withBrowser(work) {
  const stopLauncher = await startLauncher();
  const browser = await chromium.launch(chromiumOptions(['--enable-precise-memory-info']));
  try {
    return await work(browser);
  } finally {
    await browser.close();
    await stopLauncher();
  }
}

// A fresh context (so a fresh IndexedDB) with the page open in it, or another address of the
// launcher's (its 404, where the page's script does not run: to write a store before it opens).
export async function freshPage(browser, path = '') {
  const context = await browser.newContext(SEOUL);
  const page = await context.newPage();
  await page.goto(ADDRESS + path);
  return page;
}
