// What the build made, for every tool that runs or reads it: the launcher binary under test
// (WAYLOOM_BIN, build/wayloom when unset) and the viewer page assembled beside it from
// viewer/'s sources, which is the very page that binary embeds and serves.
import path from 'node:path';

const root = path.resolve(import.meta.dirname, '..');

export const LAUNCHER_BIN = process.env.WAYLOOM_BIN || path.join(root, 'build/wayloom');
export const PAGE_FILE = path.join(path.dirname(LAUNCHER_BIN), 'viewer/index.html');
