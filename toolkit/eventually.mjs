// Waiting without fixed sleeps where a condition can be polled.
export const wait = (ms) => new Promise((r) => setTimeout(r, ms));

// Resolves once `predicate` holds, polling; fails after `ms`.
export async function eventually(predicate, ms = 5000, what = 'condition') {
  const end = Date.now() + ms;
  for (;;) {
    if (await predicate()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await wait(20);
  }
}

// Settles as `promise` does, or fails once `ms` pass without it, naming `what` did not come.
export function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
