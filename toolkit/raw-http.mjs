// Raw HTTP over one socket to the launcher on 127.0.0.1:8765: exactly the
// bytes a test writes go out, and every byte that comes back is kept, so
// framing, header order and closes can be checked as they are on the wire.
import net from 'node:net';
import { once } from 'node:events';
import { performance } from 'node:perf_hooks';
import { PORT, HOST } from './launcher.mjs';
import { within } from './eventually.mjs';

// A raw connection to the launcher that keeps what it gets: `data`, the bytes
// so far; `closedAt`, the performance.now() of its close (null while open),
// when `closed` resolves; `replies(n)`, resolving once n whole replies are in
// and failing if the connection closes first. `openedAt` is taken before
// connecting, as the launcher's clock starts at some point after it.
export async function connect() {
  const socket = net.connect(PORT, '127.0.0.1');
  const c = { socket, data: Buffer.alloc(0), openedAt: performance.now(), closedAt: null, waiting: null };
  socket.on('data', (d) => {
    c.data = Buffer.concat([c.data, d]);
    if (c.waiting && parseReplies(c.data).length >= c.waiting.count) c.waiting.resolve();
  });
  socket.on('error', () => {});
  c.closed = new Promise((resolve) => socket.on('close', () => {
    c.closedAt = performance.now();
    c.waiting?.reject(new Error(`closed before its replies: ${parseReplies(c.data).map((r) => r.status)} ` +
      `after ${(c.closedAt - c.openedAt).toFixed(0)} ms`));
    resolve();
  }));
  c.replies = (count) => new Promise((resolve, reject) => {
    c.waiting = { count, resolve, reject };
    if (parseReplies(c.data).length >= count) resolve();
  });
  await once(socket, 'connect');
  return c;
}

// A request answered (404) on any connection the launcher keeps open.
const PROBE = `GET /probe HTTP/1.1\r\nHost: ${HOST}\r\n\r\n`;

// Sends `bytes` on one connection and collects every reply until `expected`
// have come or the server closes it. Whether the server then keeps the
// connection is asked, not waited for: a probe request gets a reply on an open
// connection and nothing but the close on one the server ends. Fails when
// neither comes within `limitMs`.
export async function exchange(bytes, { expected = 1, limitMs = 10_000 } = {}) {
  const c = await connect();
  try {
    c.socket.write(bytes);
    await within(c.replies(expected).catch(() => {}), limitMs, `${expected} replies nor a close`);
    const count = parseReplies(c.data).length;
    if (c.closedAt === null) {
      c.socket.write(PROBE);
      await within(c.replies(count + 1).catch(() => {}), limitMs, 'reply to the probe nor a close');
    }
    return { replies: parseReplies(c.data).slice(0, count), closed: c.closedAt !== null };
  } finally {
    c.socket.destroy();
  }
}

// Splits raw bytes into replies: status, ordered headers, body by Content-Length.
export function parseReplies(raw) {
  const replies = [];
  let at = 0;
  for (;;) {
    const headEnd = raw.indexOf('\r\n\r\n', at);
    if (headEnd < 0) return replies;
    const [statusLine, ...lines] = raw.subarray(at, headEnd).toString('latin1').split('\r\n');
    const headers = lines.map((line) => {
      const colon = line.indexOf(':');
      return [line.slice(0, colon), line.slice(colon + 1).trim()];
    });
    const length = Number((headers.find(([n]) => n.toLowerCase() === 'content-length') || [0, 0])[1]);
    const bodyStart = headEnd + 4;
    if (raw.length < bodyStart + length) return replies;
    replies.push({ status: Number(statusLine.split(' ')[1]), statusLine, headers,
      header: (name) => (headers.find(([n]) => n.toLowerCase() === name.toLowerCase()) || [])[1],
      body: raw.subarray(bodyStart, bodyStart + length) });
    at = bodyStart + length;
  }
}
