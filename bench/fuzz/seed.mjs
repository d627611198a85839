// Writes the fuzzer's seed corpus: every request of the black-box request
// table, followed by the sentinel request as on the wire, one file each.
// Usage: node bench/fuzz/seed.mjs <directory>
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { requestTable, SENTINEL } from '../../toolkit/request-table.mjs';

const dir = process.argv[2];
if (!dir) throw new Error('usage: node bench/fuzz/seed.mjs <directory>');
mkdirSync(dir, { recursive: true });
requestTable.forEach(([, request], i) => {
  const bytes = Buffer.concat([Buffer.from(request, 'latin1'), Buffer.from(SENTINEL)]);
  writeFileSync(path.join(dir, `request-${String(i).padStart(2, '0')}`), bytes);
});
console.log(`${requestTable.length} seeds in ${dir}`);
