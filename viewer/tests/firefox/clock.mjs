// Runs in the page before its script (a preload script): from then on the
// current instant is `now`, as Playwright's clock.setFixedTime makes it for
// the Chromium tests. Firefox's WebDriver BiDi has no clock emulation of its
// own. Only "now" is fixed; timers still run, and Date of a given time,
// Date.parse and Date.UTC are the browser's own.
export function fixClock(now) {
  const RealDate = Date;
  window.Date = new Proxy(RealDate, {
    construct: (target, args, newTarget) => Reflect.construct(target, args.length ? args : [now], newTarget),
    apply: () => new RealDate(now).toString(),
    get: (target, name) => (name === 'now' ? () => now : Reflect.get(target, name)),
  });
}
