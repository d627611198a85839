// How the tools here start Debian's Firefox ESR: through puppeteer-core over
// WebDriver BiDi, with the distribution's own binary (puppeteer-core never
// fetches a browser), headless, in a fresh temporary profile that puppeteer
// writes (updates, telemetry and other background traffic off) and removes
// when the browser closes.
import puppeteer from 'puppeteer-core';

export const FIREFOX_PATH = '/usr/bin/firefox-esr';

export function launchFirefox() {
  return puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: FIREFOX_PATH,
    headless: true,
  });
}
