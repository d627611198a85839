// Command-line tools from Debian's archive run on files the page wrote; each
// call fails the test with the tool's own output when the tool refuses the file.
// They run from where Debian puts them, not from whatever comes first on the
// PATH (a Python version manager's shims there cost a second or more a call).
import { execFileSync } from 'node:child_process';
import path from 'node:path';

export function tool(command, args) {
  try {
    return execFileSync(path.join('/usr/bin', command), args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    throw new Error(`${command} ${args.join(' ')} failed (${error.status}):\n${error.stdout}${error.stderr}`);
  }
}

// Every download the page starts from now on, in order.
export function collectDownloads(page) {
  const list = [];
  page.on('download', (download) => list.push(download));
  return list;
}
