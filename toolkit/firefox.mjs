// How the tools here start Debian's Firefox ESR: through puppeteer-core over
// WebDriver BiDi, with the distribution's own binary (puppeteer-core never
// fetches a browser), headless, in a fresh temporary profile that puppeteer
// writes (updates, telemetry and other background traffic off) and removes
// when the browser closes.
import { existsSync } from 'node:fs';
import puppeteer from 'puppeteer-core';

export const FIREFOX_PATH = '/usr/bin/firefox-esr';

export function launchFirefox() {
  // Checked first: puppeteer writes the profile before it looks for the binary, and leaves it behind.
  if (!existsSync(FIREFOX_PATH)) throw new Error(`no Firefox ESR at ${FIREFOX_PATH}: bash scripts/deps.sh installs it`);
  return puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: FIREFOX_PATH,
    headless: true,
  });
}
