// The header-read limit: 3 s from accept, then from each later request's
// first byte, with no limit while a kept-alive connection idles.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { once } from 'node:events';
import { servingForFile, parseReplies, PORT } from './launcher.mjs';

const request = 'GET / HTTP/1.1\r\nHost: localhost:8765\r\n\r\n';

servingForFile({ opener: false });

async function connect() {
  const socket = net.connect(PORT, '127.0.0.1');
  await once(socket, 'connect');
  const state = { data: Buffer.alloc(0), closedAt: null };
  socket.on('data', (c) => { state.data = Buffer.concat([state.data, c]); });
  socket.on('error', () => {});
  state.closed = once(socket, 'close').then(() => { state.closedAt = Date.now(); });
  return { socket, state };
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms));

test('unfinished headers are cut off after 3 s without a reply', async (t) => {
  for (const [name, sent] of [['silent client', ''], ['half a request', 'GET / HTTP/1.1\r\nHost: loc']]) {
    await t.test(name, async () => {
      const { socket, state } = await connect();
      const started = Date.now();
      if (sent) socket.write(sent);
      await state.closed;
      const took = state.closedAt - started;
      assert.ok(took >= 2900 && took < 4500, `closed after ${took} ms`);
      assert.equal(state.data.length, 0, 'no reply');
    });
  }
});

test('a kept-alive connection may idle past 3 s, then gets 3 s from its next first byte', async () => {
  const { socket, state } = await connect();
  socket.write(request);
  // Idling longer than the header limit is the point of this test.
  await wait(3500);
  socket.write(request);
  await wait(200);
  assert.equal(parseReplies(state.data).length, 2);
  assert.equal(state.closedAt, null);

  const started = Date.now();
  socket.write('GET / HTTP/1.1\r\n');
  await state.closed;
  const took = state.closedAt - started;
  assert.ok(took >= 2900 && took < 4500, `closed ${took} ms after the first byte`);
  assert.equal(parseReplies(state.data).length, 2, 'no reply to the unfinished request');
});
