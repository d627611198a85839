// Starts the launcher under test and talks raw HTTP to it. The binary is a
// parameter (WAYLOOM_BIN, optionally run through WAYLOOM_RUNNER such as
// "wine"), so the same suite checks every build.
import { before, after } from 'node:test';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync, chmodSync, copyFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { performance } from 'node:perf_hooks';

const bin = process.env.WAYLOOM_BIN;
if (!bin) throw new Error('WAYLOOM_BIN names the launcher under test');
const runner = (process.env.WAYLOOM_RUNNER || '').split(' ').filter(Boolean);

// The Windows launcher (run on Windows or under Wine) opens the browser with
// rundll32.exe instead of xdg-open; the test build puts a recording stand-in,
// fake-rundll32.exe, beside it.
const windows = bin.toLowerCase().endsWith('.exe');
const fakeRundll32 = path.join(path.dirname(bin), 'fake-rundll32.exe');

export const ADDRESS = 'http://localhost:8765/';
export const READY = `Wayloom: ${ADDRESS}\nClose this window to stop the viewer.\n`;
export const PORT = 8765;
// The opener's arguments as recorded in opened.txt.
export const OPENED = windows ? `url.dll,FileProtocolHandler ${ADDRESS}\n` : `${ADDRESS}\n`;

// A scratch directory; `placeOpener` puts a fake opener in a directory, which
// records its arguments in opened.txt.
export function scratch() {
  const dir = mkdtempSync(path.join(tmpdir(), 'wayloom-'));
  const opened = path.join(dir, 'opened.txt');
  const placeOpener = (where) => {
    if (windows) {
      // It writes opened.txt in the working directory it inherits: the scratch directory.
      copyFileSync(fakeRundll32, path.join(where, 'rundll32.exe'));
      return;
    }
    const file = path.join(where, 'xdg-open');
    writeFileSync(file, `#!/bin/sh\necho "$@" >> '${opened}'\n`);
    chmodSync(file, 0o755);
  };
  return { dir, opened, placeOpener, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Wine gives a Windows program WINEPATH, then the prefix's own search path, as
// PATH; the Unix PATH is left to Wine itself. Absolute entries go through Z:.
function environment(pathList) {
  if (!windows || !runner.length) return { ...process.env, PATH: pathList };
  const wine = pathList.split(path.delimiter)
    .map((entry) => (path.isAbsolute(entry) ? `Z:${entry.replaceAll('/', '\\')}` : entry));
  return { ...process.env, WINEPATH: wine.join(';') };
}

// Windows writes its console streams in text mode, ending each line with CR LF.
const lines = (text) => (windows ? text.replaceAll('\r\n', '\n') : text);

function whereOnPath(command) {
  if (path.isAbsolute(command)) return command;
  for (const entry of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(entry, command);
    if (entry && existsSync(candidate)) return candidate;
  }
  return command;
}

export const runsDirectly = !runner.length;

// Starts the launcher with exactly this PATH (the runner is resolved first,
// so the launcher's PATH can leave it out). `fileLimit` caps its open files
// (direct runs only).
export function start({ pathList, cwd, fileLimit }) {
  const [command, ...args] = runner.length ? [whereOnPath(runner[0]), ...runner.slice(1), bin]
    : fileLimit ? ['/bin/sh', '-c', `ulimit -n ${fileLimit} && exec "$0"`, bin] : [bin];
  const child = spawn(command, args, { cwd, env: environment(pathList) });
  const raw = { stdout: '', stderr: '' };
  child.stdout.setEncoding('utf8').on('data', (s) => { raw.stdout += s; });
  child.stderr.setEncoding('utf8').on('data', (s) => { raw.stderr += s; });
  const out = { get stdout() { return lines(raw.stdout); }, get stderr() { return lines(raw.stderr); } };
  const exited = once(child, 'exit').then(([code]) => code);
  return { child, out, exited };
}

export const wait = (ms) => new Promise((r) => setTimeout(r, ms));

// Resolves once `predicate` holds, polling; fails after `ms`.
export async function eventually(predicate, ms = 5000, what = 'condition') {
  const end = Date.now() + ms;
  for (;;) {
    if (await predicate()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await wait(20);
  }
}

export async function startServing(options) {
  const launcher = start(options);
  await eventually(() => launcher.out.stdout.endsWith(READY), 10000, 'the console texts');
  return launcher;
}

export async function stop(launcher) {
  if (launcher.child.exitCode === null && launcher.child.signalCode === null) {
    launcher.child.kill();
    await launcher.exited;
  }
}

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

// One launcher serving for a whole test file, from a scratch directory that is
// also its PATH (with a fake opener there unless `opener` is false). `check`
// looks at the launcher once the file's tests are done, before it stops.
export function servingForFile({ opener = true, check = () => {} } = {}) {
  const served = {};
  before(async () => {
    served.dir = scratch();
    if (opener) served.dir.placeOpener(served.dir.dir);
    served.launcher = await startServing({ pathList: served.dir.dir, cwd: served.dir.dir });
  });
  after(async () => {
    check(served.launcher);
    await stop(served.launcher);
    served.dir.remove();
  });
  return served;
}
