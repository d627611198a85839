// One launcher serving for a whole test file (see serveFromScratch). `check`
// looks at the launcher once the file's tests are done, before it stops.
import { before, after } from 'node:test';
import { serveFromScratch } from '../../../toolkit/launcher.mjs';

export function servingForFile({ opener = true, check = () => {} } = {}) {
  const served = {};
  before(async () => {
    Object.assign(served, await serveFromScratch({ opener }));
  });
  after(async () => {
    check(served.launcher);
    await served.stop();
  });
  return served;
}
