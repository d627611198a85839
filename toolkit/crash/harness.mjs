// Kills the browser in the middle of the page's long operations and checks the store after it
// opens again. Each operation first runs whole on a copy of the store it starts from (its length,
// and the store as it leaves it); then, for each kill, on another copy: started as its owner
// starts it, the browser killed at a seeded moment within its length, the profile opened again and
// the page left to finish what it resumes, and every invariant checked; where the store is not yet
// as the operation leaves it, the operation is started again, and then it must be.
import { mkdirSync, renameSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { openProfile, killProfile, copyProfile } from './browser.mjs';
import { storeState, storeSettled } from './store.mjs';
import { daysAsBeforeOrAfter, sameDays, storeHoldsTogether, pageAgrees } from './invariants.mjs';
import { operations, finished, writeFirstVersion } from './operations.mjs';
import { crashFiles } from './fixtures.mjs';
import { random } from '../days.mjs';
import { wait } from '../eventually.mjs';

// Status lines a page may open with after a kill: none, the index's progress or its end, and
// the word that an import was interrupted.
const OPENING = /^$|^검색 색인을 만드는 중입니다|^검색 색인을 모두 만들었습니다\.$|^가져오기가 중간에 멈췄습니다 · /;

// The page opened and done with what it does on opening: the dates read, every day indexed,
// nothing an import staged left over.
async function settle(page) {
  await page.locator('#count').filter({ hasText: /./ }).waitFor({ state: 'attached', timeout: 120_000 });
  for (let tries = 0; !(await storeSettled(page)); tries++) {
    if (tries > 600) throw new Error('the page did not index every day within a minute');
    await wait(100);
  }
}

// A copy of the store the operation starts from, opened where it starts (settled, unless it
// starts by opening the page itself).
async function openCopy(op, profiles, dir) {
  copyProfile(profiles[op.from], dir);
  const opened = await openProfile(dir, op.opensAt);
  if (!op.opensAt) await settle(opened.page);
  return opened;
}

async function run(op, page) {
  await op.prepare?.(page);
  await op.start(page);
  return finished(page, op.done);
}

// The operation whole, on a copy of the store it starts from: its length, and the stores before
// and after; the store it leaves is kept for the operations that start from it.
async function reference(op, profiles, work) {
  const dir = resolve(work, 'reference');
  const { context, page, errors } = await openCopy(op, profiles, dir);
  const before = await storeState(page);
  await op.prepare?.(page);
  const started = performance.now();
  await op.start(page);
  await finished(page, op.done);
  const ms = performance.now() - started;
  await settle(page);
  const after = await storeState(page);
  await killProfile(dir, context);  // what a completed transaction wrote outlives the browser: the runs rely on it
  if (errors.length) throw new Error(`${op.name} raised errors in the page: ${errors.join('; ')}`);
  if (op.makes) {
    rmSync(profiles[op.makes] ?? resolve(work, op.makes), { recursive: true, force: true });
    profiles[op.makes] = resolve(work, op.makes);
    renameSync(dir, profiles[op.makes]);
  }
  return { before, after, ms };
}

// One kill at `fraction` of the operation's length; answers the invariants it broke.
async function killOnce(op, ref, profiles, work, fraction, seed) {
  const dir = resolve(work, 'killed');
  let { context, page, errors } = await openCopy(op, profiles, dir);
  await op.prepare?.(page);
  const started = performance.now();
  op.start(page).catch(() => {});  // the kill may come before the start has even answered
  await wait(Math.max(0, fraction * ref.ms - (performance.now() - started)));
  await killProfile(dir, context);

  ({ context, page, errors } = await openProfile(dir));
  const faults = [];
  try {
    await settle(page);
    const opening = await page.locator('#status').textContent();
    if (!OPENING.test(opening)) faults.push(`the page opened saying "${opening}"`);
    let now = await storeState(page);
    faults.push(...daysAsBeforeOrAfter(now, ref.before, ref.after), ...storeHoldsTogether(now, ref.before, ref.after));
    faults.push(...await pageAgrees(page, now, seed));
    if (!sameDays(now, ref.after)) {
      if (op.notAgain) faults.push('it did not finish on its own');
      else {
        await run(op, page);
        await settle(page);
        now = await storeState(page);
        if (!sameDays(now, ref.after)) faults.push('started again, it does not leave the store as it would have');
        faults.push(...storeHoldsTogether(now, ref.before, ref.after));
      }
    }
  } catch (error) {
    faults.push(`after the kill: ${error.message.split('\n')[0]}`);
  }
  faults.push(...errors.map((message) => `an uncaught error in the page: ${message}`));
  await killProfile(dir, context);  // its profile is not kept: no need to wait for it to be written out
  return faults;
}

// The stores no operation makes: an empty profile, and one holding the first version's store.
async function firstProfiles(work, scale, firstVersion) {
  const empty = resolve(work, 'empty');
  rmSync(empty, { recursive: true, force: true });
  mkdirSync(empty, { recursive: true });
  if (!firstVersion) return { empty };
  const first = resolve(work, 'version 1');
  rmSync(first, { recursive: true, force: true });
  const { context, page } = await openProfile(first, 'crash-before-the-page');
  await writeFirstVersion(page, scale);
  await context.close();
  return { empty, 'version 1': first };
}

// `kills` kills spread over the operations in turns, each at a moment drawn from `seed`; tell(line)
// hears of each. Answers each operation's length and its kills: { fraction, faults }.
export async function crashRun({ work, files, scale, kills, seed, only = null, tell = () => {} }) {
  mkdirSync(work, { recursive: true });
  const made = await crashFiles(files, scale);
  const rand = random(seed);
  const all = operations(made);
  const chosen = only ? all.filter((op) => only.includes(op.name)) : all;
  const needed = all.filter((op) => chosen.includes(op) || chosen.some((other) => isBefore(all, op, other)));
  const profiles = await firstProfiles(work, made.scale, needed.some((op) => op.from === 'version 1'));
  const figures = [];
  for (const op of needed) {
    const ref = await reference(op, profiles, work);
    tell(`${op.name}: ${(ref.ms / 1000).toFixed(2)} s whole`);
    if (chosen.includes(op)) figures.push({ op, ref, kills: [] });
  }
  // Operations of a second get more of the kills than the imports and the backup, whose every kill
  // costs half a minute of checking at scale (`weight` turns each in a round).
  // The first round takes every operation once, so that a few kills still reach them all.
  const rounds = Math.max(...figures.map((figure) => figure.op.weight ?? 1));
  const turns = Array.from({ length: rounds }, (_, r) => figures.filter((figure) => (figure.op.weight ?? 1) > r)).flat();
  for (let k = 0; k < kills; k++) {
    const figure = turns[k % turns.length];
    const fraction = rand();
    const began = performance.now();
    const faults = await killOnce(figure.op, figure.ref, profiles, work, fraction, seed + k);
    figure.kills.push({ fraction, faults });
    const took = ((performance.now() - began) / 1000).toFixed(1);
    const told = faults.slice(0, 4).join('; ') + (faults.length > 4 ? `; and ${faults.length - 4} more` : '');
    tell(`${figure.op.name} killed at ${fraction.toFixed(2)} (${took} s in all): ${faults.length ? told : 'sound'}`);
  }
  return figures.map(({ op, ref, kills: made }) => ({ name: op.name, ms: ref.ms, kills: made }));
}

// Whether `op` makes, directly or through others, the store `other` starts from.
function isBefore(all, op, other) {
  if (!op.makes) return false;
  if (other.from === op.makes) return true;
  return all.some((next) => next.from === op.makes && isBefore(all, next, other));
}
