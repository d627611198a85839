// Running out of file descriptors while accepting is a passing failure: the
// launcher says so on standard error, retries, and serves once files free up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { scratch, startServing, stop, runsDirectly } from '../../../toolkit/launcher.mjs';
import { parseReplies, connect } from '../../../toolkit/raw-http.mjs';
import { eventually } from '../../../toolkit/eventually.mjs';
import { PAGE_REQUEST as request } from '../../../toolkit/request-table.mjs';

test('accepting without free descriptors is retried, and every client is served', { skip: !runsDirectly }, async () => {
  const dir = scratch();
  const launcher = await startServing({ pathList: dir.dir, cwd: dir.dir, fileLimit: 16 });
  try {
    // More clients than descriptors: the extra ones wait in the backlog.
    const clients = await Promise.all(Array.from({ length: 24 }, async () => {
      const client = await connect();
      client.socket.write(request);
      return client;
    }));
    await eventually(() => /accept/.test(launcher.out.stderr), 5000, 'the diagnostic');
    assert.match(launcher.out.stderr,
      /^wayloom: accept tcp4 127\.0\.0\.1:8765: Too many open files; retrying in 5ms$/m);
    // Each served client hangs up, which frees a descriptor for the next one.
    for (const client of clients) {
      await eventually(() => parseReplies(client.data).length === 1, 10000, 'a reply');
      client.socket.destroy();
    }
    assert.equal(launcher.child.exitCode, null, 'still serving');
  } finally {
    await stop(launcher);
    dir.remove();
  }
});
