// Hostile requests over a raw socket: each gets its reply or a clean close,
// and nothing but a proper GET / for localhost:8765 ever gets the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { servingForFile } from './serving.mjs';
import { exchange, parseReplies, connect } from '../../../toolkit/raw-http.mjs';
import { eventually } from '../../../toolkit/eventually.mjs';
import { hostileRequests, SENTINEL } from './hostile-requests.mjs';

const page = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../viewer/index.html'));

// A sanitizer build reports on standard error and keeps serving only if told
// to; either way nothing may have been reported.
servingForFile({
  check: (launcher) => assert.doesNotMatch(launcher.out.stderr, /Sanitizer|runtime error/),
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

test('a reply to HEAD has a header only, so the next reply follows at once', async () => {
  const c = await connect();
  c.socket.write(`HEAD / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n${SENTINEL}`);
  await eventually(() => c.data.toString('latin1').endsWith('404 page not found\n'), 2000, 'the sentinel reply');
  c.socket.destroy();
  const raw = c.data.toString('latin1');
  const headerEnd = raw.indexOf('\r\n\r\n') + 4;
  assert.match(raw.slice(0, headerEnd), /^HTTP\/1\.1 404 Not Found\r\n.*\r\nContent-Length: 19\r\n/s);
  const rest = parseReplies(Buffer.from(raw.slice(headerEnd), 'latin1'));
  assert.deepEqual(rest.map((r) => r.body.toString()), ['404 page not found\n']);
});
