// Runs the page's archive reader on archives built in Node and sorts what it
// answers: a list of days, one of the reader's own messages, or an error the
// browser raised (invalid UTF-8, invalid JSON, a damaged deflate stream).
import { mkdirSync, writeFileSync } from 'node:fs';
import { MESSAGES } from './page-texts.mjs';


const OWN = new Set(Object.values(MESSAGES));
const NO_WORKBOOK = /^\d{4}-\d{2}-\d{2} 날짜의 엑셀 파일이 없습니다\.$/;
// What a fault in the reader itself would throw, as opposed to the browser's
// verdict on the bytes it was given.
const SCRIPT_FAULT = /Cannot read|is not a function|is not defined|is not iterable|Maximum call stack|Invalid typed array|Array buffer allocation|out of memory/i;

// 'days' | 'message' | 'browser' | 'fault'
export function kind(outcome) {
  if (outcome.days) return 'days';
  const { name, message } = outcome.error;
  if (OWN.has(message) || NO_WORKBOOK.test(message)) return 'message';
  if ((name === 'TypeError' || name === 'SyntaxError') && !SCRIPT_FAULT.test(message)) return 'browser';
  return 'fault';
}

// In the page: reads each slice of the chosen file as one archive, with a
// bound on the time any one read may take, and reports what came back.
async function readSlices({ id, slices, limitMs }) {
  const all = document.getElementById(id).files[0];
  const results = [];
  for (const [from, to] of slices) {
    const file = new File([all.slice(from, to)], 'records.zip', { type: 'application/zip' });
    const started = performance.now();
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(Object.assign(new Error('still reading'), { name: 'Timeout' })), limitMs);
    });
    try {
      const days = await Promise.race([readArchive(file), late]);
      const out = [];
      for (const d of days) {
        const wb = d.workbook;
        out.push({
          keys: Object.keys(d).sort(), date: d.date, points: d.points,
          workbook: { type: wb.type, size: wb.size, text: wb.size <= 4096 ? await wb.text() : null },
        });
      }
      results.push({ days: out, ms: performance.now() - started });
    } catch (e) {
      results.push({ error: { name: e.name, message: e.message }, ms: performance.now() - started });
    } finally {
      clearTimeout(timer);
    }
  }
  return results;
}

// Adds a hidden file input of the test's own, through which archives reach the page
// the way a chosen file does (once: a page may serve many tests).
export async function addPicker(page) {
  await page.evaluate(() => {
    if (document.getElementById('test-archive')) return;
    const input = Object.assign(document.createElement('input'), { type: 'file', id: 'test-archive', hidden: true });
    document.body.append(input);
  });
}

// Reads every archive in the page; big inputs travel as a file on disk.
export async function readArchives(page, archives, { dir, limitMs = 10_000 } = {}) {
  const whole = Buffer.concat(archives);
  const slices = [];
  let at = 0;
  for (const a of archives) slices.push([at, (at += a.length)]);
  if (whole.length > 32 * 1024 * 1024) {
    mkdirSync(dir, { recursive: true });
    const path = `${dir}/archives.bin`;
    writeFileSync(path, whole);
    await page.setInputFiles('#test-archive', path);
  } else {
    await page.setInputFiles('#test-archive', { name: 'archives.bin', mimeType: 'application/octet-stream', buffer: whole });
  }
  return page.evaluate(readSlices, { id: 'test-archive', slices, limitMs });
}

export async function readArchive(page, archive, options) {
  return (await readArchives(page, [archive], options))[0];
}
