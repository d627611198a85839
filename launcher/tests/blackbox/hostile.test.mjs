// Hostile requests over a raw socket: each gets its reply or a clean close,
// and nothing but a proper GET / for localhost:8765 ever gets the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { scratch, startServing, stop, exchange } from './launcher.mjs';
import { hostileRequests, SENTINEL } from './hostile-requests.mjs';

const page = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../viewer/index.html'));

let launcher;
let dir;
before(async () => {
  dir = scratch();
  dir.placeOpener(dir.dir);
  launcher = await startServing({ pathList: dir.dir, cwd: dir.dir });
});
after(async () => {
  // A sanitizer build reports on standard error and keeps serving only if
  // told to; either way nothing may have been reported.
  assert.doesNotMatch(launcher.out.stderr, /Sanitizer|runtime error/);
  await stop(launcher);
  dir.remove();
});

test('each hostile request gets its replies in order, then the sentinel or a close', async (t) => {
  for (const [name, request, statuses, closes] of hostileRequests) {
    await t.test(name, async () => {
      const expected = closes ? statuses : [...statuses, 404];
      const bytes = Buffer.concat([Buffer.from(request, 'latin1'), Buffer.from(SENTINEL)]);
      const { replies, closed } = await exchange(bytes, { expected: expected.length });
      assert.deepEqual(replies.map((r) => r.status), expected);
      assert.equal(closed, closes);
      for (const reply of replies) {
        if (reply.status === 200 && reply.body.length > 0) assert.ok(reply.body.equals(page));
        if (reply.status >= 400) assert.ok(!reply.body.includes('<html'), 'an error reply never carries the page');
      }
    });
  }
});

test('the launcher is still serving after the hostile table', async () => {
  const { replies: [reply] } = await exchange('GET / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n');
  assert.equal(reply.status, 200);
  assert.ok(reply.body.equals(page));
});
