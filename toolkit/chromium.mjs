// How every tool here starts Debian's Chromium: its own binary (no tool may
// fetch a browser of its own), headless, and quiet on a machine whose only
// network is the package registries. Each launch gets a fresh profile.
export const CHROMIUM_PATH = '/usr/bin/chromium';

export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

// A browser context as a user in Seoul has it: Korean, Seoul's time, a desktop window.
export const SEOUL = Object.freeze({ locale: 'ko-KR', timezoneId: 'Asia/Seoul', viewport: Object.freeze({ width: 1280, height: 900 }) });

// Launch options for Playwright's chromium.launch, with any extra switches.
export function chromiumOptions(extra = []) {
  return { executablePath: CHROMIUM_PATH, headless: true, args: [...CHROMIUM_ARGS, ...extra] };
}
