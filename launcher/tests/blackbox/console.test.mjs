// Start-up as the user sees it: console texts, the browser opener, the port
// error of a second copy, and an opener outside the PATH's absolute entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { ADDRESS, OPENED, READY, scratch, start, startServing, stop } from '../../../toolkit/launcher.mjs';
import { exchange } from '../../../toolkit/raw-http.mjs';
import { eventually } from '../../../toolkit/eventually.mjs';
import { PAGE_REQUEST } from '../../../toolkit/request-table.mjs';

const onLinuxDirectly = process.platform === 'linux' && !process.env.WAYLOOM_RUNNER;

// Children of pid as [pid, state] from /proc.
function childrenOf(pid) {
  return readdirSync('/proc').filter((e) => /^\d+$/.test(e)).flatMap((e) => {
    try {
      const stat = readFileSync(`/proc/${e}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return Number(fields[1]) === pid ? [[Number(e), fields[0]]] : [];
    } catch {
      return [];
    }
  });
}

test('starts the browser on the address, prints the two lines, and leaves no zombie', async () => {
  const dir = scratch();
  dir.placeOpener(dir.dir);
  const launcher = await startServing({ pathList: dir.dir, cwd: dir.dir });
  try {
    assert.equal(launcher.out.stdout, READY);
    await eventually(() => existsSync(dir.opened), 5000, 'the opener');
    await eventually(() => readFileSync(dir.opened, 'utf8') === OPENED, 5000, 'its argument');
    if (onLinuxDirectly) await eventually(() => childrenOf(launcher.child.pid).length === 0, 5000, 'no child left');
    assert.equal(launcher.out.stderr, '');
  } finally {
    await stop(launcher);
    dir.remove();
  }
});

test('a second copy reports the port error, waits for Enter, exits 1; the first serves on', async () => {
  const dir = scratch();
  dir.placeOpener(dir.dir);
  const first = await startServing({ pathList: dir.dir, cwd: dir.dir });
  try {
    await eventually(() => existsSync(dir.opened), 5000, 'the first opener');
    const second = start({ pathList: dir.dir, cwd: dir.dir });
    await eventually(() => second.out.stdout === 'Press Enter to exit.\n', 10000, 'the prompt');
    // The system's reason is its own text: "Address already in use" on Linux, a
    // localised sentence on Windows, and "Unknown error (10048)" under Wine,
    // which has no texts for Winsock's codes.
    assert.match(second.out.stderr,
      /^cannot open local port 8765: listen tcp4 127\.0\.0\.1:8765: bind: \S.*\n$/);
    assert.equal(second.child.exitCode, null, 'still waiting for a line');
    second.child.stdin.write('\n');
    assert.equal(await second.exited, 1);
    assert.equal(readFileSync(dir.opened, 'utf8'), OPENED, 'the second copy started no browser');
    const { replies } = await exchange(PAGE_REQUEST);
    assert.equal(replies[0].status, 200);
  } finally {
    await stop(first);
    dir.remove();
  }
});

test('an opener only in the working directory or a relative PATH entry is not run', async () => {
  const dir = scratch();
  const relative = path.join(dir.dir, 'rel');
  mkdirSync(relative);
  dir.placeOpener(dir.dir);
  dir.placeOpener(relative);
  const empty = path.join(dir.dir, 'empty');
  mkdirSync(empty);
  const launcher = await startServing({ pathList: ['.', 'rel', '', empty].join(path.delimiter), cwd: dir.dir });
  try {
    assert.equal(launcher.out.stdout, `${ADDRESS}\n${READY}`);
    const { replies } = await exchange(PAGE_REQUEST);
    assert.equal(replies[0].status, 200, 'serving goes on');
    assert.equal(existsSync(dir.opened), false);
  } finally {
    await stop(launcher);
    dir.remove();
  }
});
