// Starts the real launcher once for the whole run and stops it at the end.
// Its browser opener is a no-op found first on PATH, so no desktop browser starts.
import { spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import net from 'node:net';

const root = resolve(import.meta.dirname, '..');

function portAnswers() {
  return new Promise((done) => {
    const socket = net.connect(8765, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); done(true); });
    socket.once('error', () => done(false));
  });
}

async function servedPage() {
  const reply = await fetch('http://localhost:8765/');
  return reply.ok ? Buffer.from(await reply.arrayBuffer()) : null;
}

export default async function startLauncher() {
  const page = readFileSync(join(root, 'viewer/index.html'));
  if (await portAnswers()) {
    const served = await servedPage().catch(() => null);
    if (served && served.equals(page)) return () => {};
    throw new Error('port 8765 is held by something that does not serve the current viewer/index.html; '
      + 'stop it, or run the tests through scripts/isolated.sh');
  }
  const bin = process.env.WAYLOOM_BIN || join(root, 'build/wayloom');
  const fakePath = mkdtempSync(join(tmpdir(), 'wayloom-opener-'));
  for (const name of ['xdg-open', 'open']) {
    writeFileSync(join(fakePath, name), '#!/bin/sh\nexit 0\n');
    chmodSync(join(fakePath, name), 0o755);
  }
  const child = spawn(bin, [], {
    env: { ...process.env, PATH: `${fakePath}:/usr/bin:/bin` },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const exited = new Promise((done) => child.once('exit', done));
  const stop = async () => {
    child.kill();
    await exited;
    rmSync(fakePath, { recursive: true, force: true });
  };
  try {
    for (let i = 0; !(await portAnswers()); i++) {
      if (child.exitCode !== null || i > 100) throw new Error(`launcher ${bin} did not start serving`);
      await new Promise((done) => setTimeout(done, 50));
    }
    const served = await servedPage();
    if (!served || !served.equals(page)) throw new Error(`${bin} serves an older page: rebuild it (cmake --build build)`);
  } catch (error) {
    await stop();
    throw error;
  }
  return stop;
}
