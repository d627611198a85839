// Chromium on a profile folder that outlives it, opened on the page and killed at once like a
// browser whose machine lost power: every process of it gets SIGKILL, nothing is closed first.
import { cpSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { chromium } from '@playwright/test';
import { chromiumOptions, SEOUL } from '../chromium.mjs';
import { wait } from '../eventually.mjs';
import { ADDRESS } from '../launcher.mjs';

// The profile at `dir` opened with the page at `path` (the launcher's 404 for a store written
// before the page runs); the page's uncaught errors are gathered in `errors`.
export async function openProfile(dir, path = '') {
  const context = await chromium.launchPersistentContext(dir, {
    ...chromiumOptions(), ...SEOUL, acceptDownloads: true,
  });
  const page = context.pages()[0] ?? await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(ADDRESS + path);
  return { context, page, errors };
}

const cmdline = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
  } catch {
    return [];  // gone meanwhile
  }
};
const parentOf = (pid) => {
  try {
    return Number(readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
  } catch {
    return 0;
  }
};
const pids = () => readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
const onProfile = (dir) => pids().filter((pid) => cmdline(pid).includes(`--user-data-dir=${dir}`));

// SIGKILL to the browser's process group (Playwright starts it as a group's leader) and to any
// process of the profile left outside it; resolves once none runs and the context knows it.
export async function killProfile(dir, context) {
  const closed = new Promise((done) => context.once('close', done));
  const leader = onProfile(dir).find((pid) => parentOf(pid) === process.pid);
  if (!leader) throw new Error(`no browser runs on ${dir}`);
  process.kill(-leader, 'SIGKILL');
  for (let tries = 0; tries < 200; tries++) {
    const left = onProfile(dir);
    if (!left.length) break;
    for (const pid of left) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* gone meanwhile */ }
    }
    await wait(20);
  }
  await closed;
  // The profile's lock names a process that is gone, but possibly on a host of another name (each
  // run has a namespace of its own) or with a number taken again since: Chromium would refuse it.
  for (const name of ['SingletonLock', 'SingletonCookie', 'SingletonSocket']) rmSync(`${dir}/${name}`, { force: true });
}

// A profile folder replaced by a copy of another, which no browser has open.
export function copyProfile(from, to) {
  rmSync(to, { recursive: true, force: true });
  cpSync(from, to, { recursive: true });
}
