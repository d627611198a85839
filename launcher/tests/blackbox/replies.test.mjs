// The launcher's replies over a raw socket, for every request of the one
// table: each gets its replies in order, each reply its own fields, and only
// a proper GET / for localhost:8765 ever gets the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { servingForFile } from './serving.mjs';
import { exchange, parseReplies, connect } from '../../../toolkit/raw-http.mjs';
import { eventually } from '../../../toolkit/eventually.mjs';
import { requestTable, SENTINEL, PAGE_REQUEST } from '../../../toolkit/request-table.mjs';
import { HOST } from '../../../toolkit/launcher.mjs';
import { PAGE_FILE } from '../../../toolkit/built.mjs';

const page = readFileSync(PAGE_FILE);
const NOT_FOUND = '404 page not found\n';
const PAGE_FIELDS = [
  ['Content-Type', 'text/html; charset=utf-8'],
  ['Cache-Control', 'no-store'],
  ['X-Content-Type-Options', 'nosniff'],
];
const NOT_FOUND_FIELDS = [['Content-Type', 'text/plain; charset=utf-8'], ['X-Content-Type-Options', 'nosniff']];

// A reply's fields apart from the framing ones, in order.
const ownFields = (reply) => reply.headers.filter(([n]) => n !== 'Content-Length' && n !== 'Connection');

// What every reply of its kind carries: the page with its three fields, the
// 404 body without Cache-Control, an empty 200 for OPTIONS *, or the HTTP
// layer's own plain-text error, which always closes.
function checkReply(reply) {
  assert.equal(reply.header('Content-Length'), String(reply.body.length));
  if (reply.status === 200 && reply.body.length > 0) {
    assert.deepEqual(ownFields(reply), PAGE_FIELDS);
    assert.ok(reply.body.equals(page), 'the page is the assembled page byte for byte');
  } else if (reply.status === 200) {
    assert.deepEqual(ownFields(reply), []);
  } else if (reply.status === 404) {
    assert.deepEqual(ownFields(reply), NOT_FOUND_FIELDS);
    assert.equal(reply.body.toString('latin1'), NOT_FOUND);
  } else {
    assert.deepEqual(ownFields(reply), [['Content-Type', 'text/plain; charset=utf-8']]);
    assert.equal(reply.body.toString('latin1'), reply.statusLine.slice('HTTP/1.1 '.length));
    assert.equal(reply.header('Connection'), 'close');
  }
}

// A sanitizer build reports on standard error and keeps serving only if told
// to; either way nothing may have been reported.
servingForFile({
  check: (launcher) => assert.doesNotMatch(launcher.out.stderr, /Sanitizer|runtime error/),
});

test('each request gets its replies in order, then the sentinel or a close', async (t) => {
  for (const [name, request, statuses, closes] of requestTable) {
    await t.test(name, async () => {
      const expected = closes ? statuses : [...statuses, 404];
      const bytes = Buffer.concat([Buffer.from(request, 'latin1'), Buffer.from(SENTINEL)]);
      const { replies, closed } = await exchange(bytes, { expected: expected.length });
      assert.deepEqual(replies.map((r) => r.status), expected);
      assert.equal(closed, closes);
      replies.forEach(checkReply);
      // HTTP/1.1 says so before it closes; HTTP/1.0 closes unless kept alive.
      const last = replies.at(-1);
      if (closes && last?.statusLine.startsWith('HTTP/1.1')) assert.equal(last.header('Connection'), 'close');
    });
  }
});

test('after the whole table, GET / at localhost:8765 gets the page byte for byte with its three headers in order', async () => {
  const { replies: [reply], closed } = await exchange(PAGE_REQUEST);
  assert.equal(reply.statusLine, 'HTTP/1.1 200 OK');
  assert.deepEqual(ownFields(reply), PAGE_FIELDS);
  assert.ok(reply.body.equals(page), 'body equals the assembled page byte for byte');
  assert.equal(closed, false, 'the connection stays open');
});

test('a reply to HEAD has a header only, so the next reply follows at once', async () => {
  const c = await connect();
  c.socket.write(`HEAD / HTTP/1.1\r\nHost: ${HOST}\r\n\r\n${SENTINEL}`);
  await eventually(() => c.data.toString('latin1').endsWith(NOT_FOUND), 2000, 'the sentinel reply');
  c.socket.destroy();
  const raw = c.data.toString('latin1');
  const headerEnd = raw.indexOf('\r\n\r\n') + 4;
  assert.match(raw.slice(0, headerEnd), /^HTTP\/1\.1 404 Not Found\r\n.*\r\nContent-Length: 19\r\n/s);
  const rest = parseReplies(Buffer.from(raw.slice(headerEnd), 'latin1'));
  assert.deepEqual(rest.map((r) => r.body.toString()), [NOT_FOUND]);
});
