// The launcher's replies over a raw socket, one table of requests.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { servingForFile } from './serving.mjs';
import { exchange } from '../../../toolkit/raw-http.mjs';

const page = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../viewer/index.html'));
const NOT_FOUND = '404 page not found\n';
const host = 'Host: localhost:8765\r\n';

servingForFile();

test('GET / at localhost:8765 gets the embedded page with its three headers in order', async () => {
  const { replies, closed } = await exchange(`GET / HTTP/1.1\r\n${host}\r\n`);
  const [reply] = replies;
  assert.equal(reply.statusLine, 'HTTP/1.1 200 OK');
  assert.deepEqual(reply.headers.filter(([n]) => n !== 'Content-Length'), [
    ['Content-Type', 'text/html; charset=utf-8'],
    ['Cache-Control', 'no-store'],
    ['X-Content-Type-Options', 'nosniff'],
  ]);
  assert.ok(reply.body.equals(page), 'body equals viewer/index.html byte for byte');
  assert.equal(closed, false, 'the connection stays open');
});

const rules = [
  ['query string', `GET /?date=2024-03-09 HTTP/1.1\r\n${host}\r\n`, 200],
  ['HTTP/1.0 kept alive', `GET / HTTP/1.0\r\n${host}Connection: keep-alive\r\n\r\n`, 200],
  ['absolute target', 'GET http://localhost:8765/ HTTP/1.1\r\nHost: elsewhere\r\n\r\n', 200],
  ['addressed to 127.0.0.1:8765', 'GET / HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n\r\n', 404],
  ['absolute target to 127.0.0.1', `GET http://127.0.0.1:8765/ HTTP/1.1\r\n${host}\r\n`, 404],
  ['host in upper case', 'GET / HTTP/1.1\r\nHost: LOCALHOST:8765\r\n\r\n', 404],
  ['host without port', 'GET / HTTP/1.1\r\nHost: localhost\r\n\r\n', 404],
  ['POST', `POST / HTTP/1.1\r\n${host}Content-Length: 0\r\n\r\n`, 404],
  ['page icon', `GET /favicon.ico HTTP/1.1\r\n${host}\r\n`, 404],
  ['other path', `GET /index.html HTTP/1.1\r\n${host}\r\n`, 404],
  ['double slash', `GET // HTTP/1.1\r\n${host}\r\n`, 404],
];

test('only GET of / at localhost:8765 is served; the rest get the 404 reply', async (t) => {
  for (const [name, request, status] of rules) {
    await t.test(name, async () => {
      const { replies: [reply], closed } = await exchange(request);
      assert.equal(reply.status, status);
      assert.equal(closed, false, 'a rule miss keeps the connection');
      if (status === 404) {
        assert.equal(reply.body.toString(), NOT_FOUND);
        assert.equal(reply.header('Content-Type'), 'text/plain; charset=utf-8');
        assert.equal(reply.header('X-Content-Type-Options'), 'nosniff');
        assert.equal(reply.header('Cache-Control'), undefined);
      }
    });
  }
});

const layer = [
  ['malformed request line', 'GARBAGE\r\n\r\n', 400],
  ['malformed header', `GET / HTTP/1.1\r\n${host}Bad Header\r\n\r\n`, 400],
  ['HTTP/1.1 without Host', 'GET / HTTP/1.1\r\n\r\n', 400],
  ['two Host headers', `GET / HTTP/1.1\r\n${host}${host}\r\n`, 400],
  ['bad percent escape', `GET /%zz HTTP/1.1\r\n${host}\r\n`, 400],
  ['HTTP/2 connection preface', 'PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n', 505],
  ['HTTP/1.2', `GET / HTTP/1.2\r\n${host}\r\n`, 505],
  ['headers over 1 MiB', `GET / HTTP/1.1\r\n${host}X-Big: ${'a'.repeat(1 << 20)}\r\n\r\n`, 431],
];

test('the HTTP layer answers bad requests itself and closes', async (t) => {
  for (const [name, request, status] of layer) {
    await t.test(name, async () => {
      const { replies, closed } = await exchange(request);
      assert.equal(replies.length, 1);
      assert.equal(replies[0].status, status);
      assert.equal(replies[0].header('Connection'), 'close');
      assert.equal(closed, true);
    });
  }
});

test('OPTIONS * gets 200 with an empty body', async () => {
  const { replies: [reply], closed } = await exchange(`OPTIONS * HTTP/1.1\r\n${host}\r\n`);
  assert.equal(reply.status, 200);
  assert.equal(reply.header('Content-Length'), '0');
  assert.equal(closed, false);
});

test('a kept-alive connection is served again after a 404', async () => {
  const { replies, closed } = await exchange(
    `GET /missing HTTP/1.1\r\n${host}\r\nGET / HTTP/1.1\r\n${host}\r\n`, { expected: 2 });
  assert.deepEqual(replies.map((r) => r.status), [404, 200]);
  assert.equal(closed, false);
});

test('a request body is read as a body, never as the next request', async () => {
  const inner = `GET / HTTP/1.1\r\n${host}\r\n`;
  const chunked = `${inner.length.toString(16)}\r\n${inner}\r\n0\r\n\r\n`;
  const { replies } = await exchange(
    `POST / HTTP/1.1\r\n${host}Content-Length: ${inner.length}\r\n\r\n${inner}` +
    `POST / HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n${chunked}` +
    `GET /again HTTP/1.1\r\n${host}\r\n`, { expected: 4 });
  assert.deepEqual(replies.map((r) => r.status), [404, 404, 404]);
});

test('a body too large to drain gets its reply, then the connection closes', async () => {
  const { replies, closed } = await exchange(
    `POST / HTTP/1.1\r\n${host}Content-Length: ${1 << 30}\r\n\r\nstart of a large body`);
  assert.equal(replies.length, 1);
  assert.equal(replies[0].status, 404);
  assert.equal(replies[0].header('Connection'), 'close');
  assert.equal(closed, true);
});
