// Raw HTTP over one socket to the launcher on 127.0.0.1:8765: exactly the
// bytes a test writes go out, and every byte that comes back is kept, so
// framing, header order and closes can be checked as they are on the wire.
import net from 'node:net';
import { once } from 'node:events';
import { performance } from 'node:perf_hooks';
import { PORT } from './launcher.mjs';
import { eventually, wait } from './eventually.mjs';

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

// Sends `bytes` on one connection and collects everything until the server
// closes it or `quietMs` pass without `expected` replies arriving.
export async function exchange(bytes, { expected = 1, quietMs = 2000 } = {}) {
  const c = await connect();
  c.socket.write(bytes);
  const enough = () => parseReplies(c.data).length >= expected;
  await Promise.race([c.closed, eventually(enough, quietMs).catch(() => {})]);
  // A reply that closes the connection is followed by the close itself.
  if (c.closedAt === null) await Promise.race([c.closed, wait(100)]);
  const closed = c.closedAt !== null;
  c.socket.destroy();
  return { replies: parseReplies(c.data), closed };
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
