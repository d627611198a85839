// The header-read limit: 3 s from accept, then from each later request's
// first byte, with no limit while a kept-alive connection idles. The limit
// passing is the point here, so each test waits for what the server does when
// it passes (the close), with a bound, and checks it came no earlier.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { performance } from 'node:perf_hooks';
import { servingForFile } from './serving.mjs';
import { parseReplies, connect } from '../../../toolkit/raw-http.mjs';
import { wait, within } from '../../../toolkit/eventually.mjs';
import { PAGE_REQUEST as request } from '../../../toolkit/request-table.mjs';

const LIMIT_MS = 3000;
// The clock here starts once the connection is made, at most this much before the server's.
const EARLY_MS = 100;
// How long past the limit the close may take on a loaded machine before the test gives up.
const BOUND_MS = LIMIT_MS + 5000;

servingForFile({ opener: false });

// Waits for the server to close `c`, and answers how long after `started` it did.
async function closedAfter(c, started) {
  await within(c.closed, BOUND_MS, 'close');
  return c.closedAt - started;
}

test('unfinished headers are cut off after 3 s without a reply', async (t) => {
  for (const [name, sent] of [['silent client', ''], ['half a request', 'GET / HTTP/1.1\r\nHost: loc']]) {
    await t.test(name, async () => {
      const c = await connect();
      const started = performance.now();
      if (sent) c.socket.write(sent);
      const took = await closedAfter(c, started);
      assert.ok(took >= LIMIT_MS - EARLY_MS, `closed after ${took.toFixed(0)} ms, before the limit`);
      assert.equal(c.data.length, 0, 'no reply');
    });
  }
});

test('a kept-alive connection may idle past 3 s, then gets 3 s from its next first byte', async () => {
  const c = await connect();
  c.socket.write(request);
  await within(c.replies(1), BOUND_MS, 'first reply');
  // Idling longer than the header limit is the point of this test; a close meanwhile fails the next request.
  await wait(LIMIT_MS + 500);
  c.socket.write(request);
  await within(c.replies(2), BOUND_MS, 'second reply');

  const started = performance.now();
  c.socket.write('GET / HTTP/1.1\r\n');
  const took = await closedAfter(c, started);
  assert.ok(took >= LIMIT_MS - EARLY_MS, `closed ${took.toFixed(0)} ms after the first byte, before the limit`);
  assert.equal(parseReplies(c.data).length, 2, 'no reply to the unfinished request');
});
