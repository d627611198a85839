// Starts the real launcher with a fake browser opener, for the black-box
// suite, the page tests and the benchmarks alike. The binary is WAYLOOM_BIN
// (build/wayloom when unset), run through WAYLOOM_RUNNER such as "wine" when
// that is set, so the same tests check every build.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync, chmodSync, copyFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { eventually } from './eventually.mjs';
import { LAUNCHER_BIN, PAGE_FILE } from './built.mjs';

const bin = LAUNCHER_BIN;
const runner = (process.env.WAYLOOM_RUNNER || '').split(' ').filter(Boolean);

// The Windows launcher (run on Windows or under Wine) opens the browser with
// rundll32.exe instead of xdg-open; the test build puts a recording stand-in,
// fake-rundll32.exe, beside it.
const windows = bin.toLowerCase().endsWith('.exe');
const fakeRundll32 = path.join(path.dirname(bin), 'fake-rundll32.exe');

// The page's address, named once for every tool: the launcher's port and the host it answers as.
export const PORT = 8765;
export const HOST = `localhost:${PORT}`;
export const ADDRESS = `http://${HOST}/`;
export const READY = `Wayloom: ${ADDRESS}\nClose this window to stop the viewer.\n`;
// The opener's arguments as recorded in opened.txt.
export const OPENED = windows ? `url.dll,FileProtocolHandler ${ADDRESS}\n` : `${ADDRESS}\n`;

export const runsDirectly = !runner.length;

// A scratch directory; `placeOpener` puts a fake opener in a directory, which
// records its arguments in opened.txt and opens nothing.
export function scratch() {
  const dir = mkdtempSync(path.join(tmpdir(), 'wayloom-'));
  const opened = path.join(dir, 'opened.txt');
  const placeOpener = (where) => {
    if (windows) {
      // It writes opened.txt in the working directory it inherits: the scratch directory.
      copyFileSync(fakeRundll32, path.join(where, 'rundll32.exe'));
      return;
    }
    // xdg-open on Linux, open on macOS.
    for (const name of ['xdg-open', 'open']) {
      const file = path.join(where, name);
      writeFileSync(file, `#!/bin/sh\necho "$@" >> '${opened}'\n`);
      chmodSync(file, 0o755);
    }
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

// Starts the launcher with exactly this PATH (the runner is resolved first,
// so the launcher's PATH can leave it out), keeping what it prints in `out`.
// `fileLimit` caps its open files (direct runs only).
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

// Starts the launcher and resolves once it has printed its console texts,
// which it does only with the listener open. A launcher that fails to start
// is stopped, and what it printed is in the error.
export async function startServing(options) {
  const launcher = start(options);
  const failed = () => launcher.child.exitCode !== null || launcher.out.stdout.includes('Press Enter');
  try {
    await eventually(() => launcher.out.stdout.endsWith(READY) || failed(), 10000, 'the console texts');
    if (failed()) throw new Error('the launcher did not start serving');
  } catch (error) {
    await stop(launcher);
    error.message += `: ${bin} printed ${JSON.stringify(launcher.out)}`;
    throw error;
  }
  return launcher;
}

export async function stop(launcher) {
  if (launcher.child.exitCode === null && launcher.child.signalCode === null) {
    launcher.child.kill();
    await launcher.exited;
  }
}

// The launcher serving from a scratch directory that is its working directory
// and first PATH entry (then `morePath`), with the fake opener there unless
// `opener` is false. `stop` ends it and removes the directory.
export async function serveFromScratch({ opener = true, morePath = [] } = {}) {
  const dir = scratch();
  if (opener) dir.placeOpener(dir.dir);
  try {
    const launcher = await startServing({ pathList: [dir.dir, ...morePath].join(path.delimiter), cwd: dir.dir });
    return { launcher, dir, stop: async () => { await stop(launcher); dir.remove(); } };
  } catch (error) {
    dir.remove();
    throw error;
  }
}

function portAnswers() {
  return new Promise((done) => {
    const socket = net.connect(PORT, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); done(true); });
    socket.once('error', () => done(false));
  });
}

async function servedPage() {
  const reply = await fetch(ADDRESS);
  return reply.ok ? Buffer.from(await reply.arrayBuffer()) : null;
}

// For the page tests (Playwright's globalSetup), the Firefox suite, the
// screenshots and the benchmarks: the launcher serving the current
// page (the one the build assembled) for the whole run. A launcher already serving that page is
// used as it is. Resolves to the function that stops it.
export default async function startLauncher() {
  const page = readFileSync(PAGE_FILE);
  if (await portAnswers()) {
    const served = await servedPage().catch(() => null);
    if (served && served.equals(page)) return () => {};
    throw new Error('port 8765 is held by something that does not serve the page just built; '
      + 'stop it, or run the tests through scripts/isolated.sh');
  }
  const serving = await serveFromScratch({ morePath: ['/usr/bin', '/bin'] });
  // Its diagnostics (and a sanitizer's reports) belong in the run's output.
  serving.launcher.child.stderr.on('data', (s) => process.stderr.write(s));
  const served = await servedPage().catch(() => null);
  if (!served || !served.equals(page)) {
    await serving.stop();
    throw new Error(`${bin} serves an older page: rebuild it (cmake --build build)`);
  }
  return serving.stop;
}
