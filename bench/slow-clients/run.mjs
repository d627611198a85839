// Slow and many clients against the real launcher: stalled half headers,
// a client that never reads, idle kept-alive connections and their memory,
// and accepting with the open-file limit reached. Prints figures with ratios
// against baselines measured in this run. Started by bench/slow-clients/run.sh.
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { scratch, startServing, stop } from '../../toolkit/launcher.mjs';
import { connect } from '../../toolkit/raw-http.mjs';
import { eventually, wait } from '../../toolkit/eventually.mjs';
import { median } from '../../toolkit/bench.mjs';
import { PAGE_REQUEST as REQUEST } from '../../toolkit/request-table.mjs';

const HALF = 'GET / HTTP/1.1\r\nHost: loc';
const ms = (x) => `${x.toFixed(1)} ms`;

async function fetchPage() {
  const started = performance.now();
  const c = await connect();
  c.socket.write(REQUEST);
  await c.replies(1);
  const took = performance.now() - started;
  c.socket.destroy();
  return took;
}

function memoryKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
}

async function stalledHeaders(baseline) {
  const count = 1000;
  const stalled = await Promise.all(Array.from({ length: count }, async () => {
    const c = await connect();
    c.socket.write(HALF);
    return c;
  }));
  const held = stalled.filter((c) => c.closedAt === null).length;
  const fresh = [];
  while (stalled.every((c) => c.closedAt === null)) fresh.push(await fetchPage());
  await eventually(() => stalled.every((c) => c.closedAt !== null), 10000, 'every stalled connection to close');
  const lifetimes = stalled.map((c) => c.closedAt - c.openedAt);
  const answered = stalled.filter((c) => c.data.length > 0).length;
  console.log(`stalled half headers:    ${held} of ${count} held at once, ${answered} answered`);
  console.log(`  closed after:          min ${ms(Math.min(...lifetimes))}, median ${ms(median(lifetimes))}, ` +
    `max ${ms(Math.max(...lifetimes))} (limit 3000 ms; max/limit ${(Math.max(...lifetimes) / 3000).toFixed(2)})`);
  console.log(`  fresh client meanwhile: ${fresh.length} fetches, median ${ms(median(fresh))}, ` +
    `max ${ms(Math.max(...fresh))} (target < 100 ms; max/baseline ${(Math.max(...fresh) / baseline).toFixed(1)})`);
}

// Pipelined requests fill both socket buffers; the reply stuck behind them
// must be cut at the write limit. A byte written every 100 ms notices the cut.
async function neverReads() {
  const c = await connect();
  c.socket.pause();
  c.socket.write(REQUEST.repeat(2000));
  const started = performance.now();
  while (c.closedAt === null && !c.socket.destroyed && performance.now() - started < 20000) {
    c.socket.write(' ');
    await wait(100);
  }
  const took = (c.closedAt ?? performance.now()) - started;
  c.socket.destroy();
  console.log(`never-reading client:    cut after ${ms(took)} (limit 10000 ms; ratio ${(took / 10000).toFixed(2)})`);
}

async function idleKeptAlive(pid, header, count) {
  const before = memoryKiB(pid);
  const request = header ? REQUEST.replace('\r\n\r\n', `\r\n${header}\r\n\r\n`) : REQUEST;
  const idle = await Promise.all(Array.from({ length: count }, async () => {
    const c = await connect();
    c.socket.write(request);
    await c.replies(1);
    return c;
  }));
  await wait(500);
  const perConnection = (memoryKiB(pid) - before) / count;
  return { idle, perConnection };
}

async function keptAliveMemory(pid) {
  const plain = await idleKeptAlive(pid, '', 1000);
  // Longer than both limits: an idle kept-alive connection has none.
  await wait(11000);
  const open = plain.idle.filter((c) => c.closedAt === null).length;
  await Promise.all(plain.idle.map((c) => {
    c.socket.write(REQUEST);
    return c.replies(2);
  }));
  plain.idle.forEach((c) => c.socket.destroy());
  console.log(`idle kept-alive:         ${open} of 1000 still open after 11 s, all served again`);
  console.log(`  memory per connection: ${plain.perConnection.toFixed(1)} KiB after a plain GET`);
  await wait(500);
  const big = await idleKeptAlive(pid, `X-Padding: ${'a'.repeat(32 * 1024)}`, 200);
  big.idle.forEach((c) => c.socket.destroy());
  console.log(`  memory per connection: ${big.perConnection.toFixed(1)} KiB after a GET with a 32 KiB header ` +
    `(ratio to plain ${(big.perConnection / Math.max(plain.perConnection, 0.1)).toFixed(1)})`);
}

// With 64 files allowed, 200 stalled clients exhaust them: the launcher must
// report, back off rather than spin, and serve once the clients leave.
async function fileLimit(dir) {
  const launcher = await startServing({ pathList: dir, cwd: dir, fileLimit: 64 });
  try {
    const stalled = [];
    for (let i = 0; i < 200; i++) {
      const c = await connect();
      c.socket.write(HALF);
      stalled.push(c);
    }
    await eventually(() => /Too many open files/.test(launcher.out.stderr), 5000, 'the accept diagnostic');
    const ticks = cpuTicks(launcher.child.pid);
    const lines = launcher.out.stderr.split('\n').length;
    await wait(2000);
    const busy = (cpuTicks(launcher.child.pid) - ticks) / 100 / 2;
    const printed = launcher.out.stderr.split('\n').length - lines;
    stalled.forEach((c) => c.socket.destroy());
    const left = performance.now();
    const served = await fetchPage();
    console.log(`open-file limit 64:      ${printed} diagnostics in 2 s, CPU ${(busy * 100).toFixed(1)}% while refused, ` +
      `still running: ${launcher.child.exitCode === null}`);
    console.log(`  e.g. "${launcher.out.stderr.split('\n').find((l) => l.includes('accept'))}"`);
    console.log(`  served again ${ms(performance.now() - left)} after the clients left (fetch ${ms(served)})`);
  } finally {
    await stop(launcher);
  }
}

const dir = scratch();
try {
  const launcher = await startServing({ pathList: dir.dir, cwd: dir.dir });
  const warm = [];
  for (let i = 0; i < 20; i++) warm.push(await fetchPage());
  const baseline = median(warm);
  console.log(`baseline fetch of the page, nothing else open: ${ms(baseline)}`);
  await stalledHeaders(baseline);
  await neverReads();
  await keptAliveMemory(launcher.child.pid);
  const alive = launcher.child.exitCode === null;
  await stop(launcher);
  if (!alive) throw new Error('the launcher ended during the run');
  await fileLimit(dir.dir);
} finally {
  dir.remove();
}
