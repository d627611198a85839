#!/usr/bin/env node
// Writes sample/wayloom-sample.zip: a week of walks around Seoul as the phone
// exports them, to import into the viewer with "기록 가져오기".
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { archiveEntries, dates } from '../toolkit/days.mjs';
import { zip } from '../toolkit/zip.mjs';

const root = resolve(import.meta.dirname, '..');
const out = join(root, 'sample', 'wayloom-sample.zip');
const entries = await archiveEntries(dates('2024-03-04', 7), { count: 240, seed: 7 });
mkdirSync(join(root, 'sample'), { recursive: true });
writeFileSync(out, zip(entries));
console.log(out);
