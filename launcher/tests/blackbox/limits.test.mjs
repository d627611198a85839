// The header-read limit: 3 s from accept, then from each later request's
// first byte, with no limit while a kept-alive connection idles.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { performance } from 'node:perf_hooks';
import { servingForFile } from './serving.mjs';
import { parseReplies, connect } from '../../../toolkit/raw-http.mjs';
import { wait } from '../../../toolkit/eventually.mjs';

const request = 'GET / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n';

servingForFile({ opener: false });

test('unfinished headers are cut off after 3 s without a reply', async (t) => {
  for (const [name, sent] of [['silent client', ''], ['half a request', 'GET / HTTP/1.1\r\nHost: loc']]) {
    await t.test(name, async () => {
      const c = await connect();
      const started = performance.now();
      if (sent) c.socket.write(sent);
      await c.closed;
      const took = c.closedAt - started;
      assert.ok(took >= 2900 && took < 4500, `closed after ${took} ms`);
      assert.equal(c.data.length, 0, 'no reply');
    });
  }
});

test('a kept-alive connection may idle past 3 s, then gets 3 s from its next first byte', async () => {
  const c = await connect();
  c.socket.write(request);
  // Idling longer than the header limit is the point of this test.
  await wait(3500);
  c.socket.write(request);
  await wait(200);
  assert.equal(parseReplies(c.data).length, 2);
  assert.equal(c.closedAt, null);

  const started = performance.now();
  c.socket.write('GET / HTTP/1.1\r\n');
  await c.closed;
  const took = c.closedAt - started;
  assert.ok(took >= 2900 && took < 4500, `closed ${took} ms after the first byte`);
  assert.equal(parseReplies(c.data).length, 2, 'no reply to the unfinished request');
});
