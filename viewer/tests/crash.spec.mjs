// The browser killed in the middle of the page's long operations: after each kill the profile
// is opened again and every invariant of the store checked (toolkit/crash). A dozen seeded kills
// here, in two runs of the operations that build on each other; bench/crash makes hundreds.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, expect } from '@playwright/test';
import { crashRun } from '../../toolkit/crash/harness.mjs';
import { figureOf } from '../../toolkit/crash/figure.mjs';

const RUNS = [
  { seed: 29, only: ['import', 'import over', 'import from elsewhere', 'backup'] },
  { seed: 31, only: ['upgrade', 'range to the bin', 'restore all', 'emptying the bin'] },
];

for (const { seed, only } of RUNS) {
  test(`killed during ${only.join(', ')}: every store as before or after, whole and shown as it is`, async () => {
    test.setTimeout(240_000);
    const work = mkdtempSync(join(tmpdir(), 'wayloom-crash-'));
    try {
      const lines = [];
      const results = await crashRun({ work, files: join(work, 'files'), scale: 'short', kills: 6, seed, only, tell: (line) => lines.push(line) });
      const { text, total, broken } = figureOf(results);
      console.log(text);
      expect(total).toBe(6);
      expect(broken, lines.join('\n')).toBe(0);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
}
