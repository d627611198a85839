// What a user sees of the page, and waits until it shows what a test expects.
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { setTimeout as delay } from 'node:timers/promises';

// Runs in the page: the status line, the fields, the count line, the table,
// the tab buttons, which panes (and the export dialog) are shown, and what the
// route area holds (of a schematic, which of its colours it shows).
function view() {
  // The schematic's parts that show, by their colours: the line, the dots and the selected dot.
  function schematic(canvas) {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const seen = new Set();
    for (let at = 0; at < data.length; at += 4) seen.add((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]);
    const parts = [['line', 0x247752], ['dots', 0x679b80], ['selected dot', 0x164232]];
    return 'schematic: ' + parts.filter(([, colour]) => seen.has(colour)).map(([part]) => part).join(', ');
  }
  const el = (id) => document.getElementById(id);
  const value = (...ids) => ids.map((id) => el(id).value);
  const panes = ['map-pane', 'table-pane', 'detail', 'download', 'overview-pane', 'settings-pane', 'phone-settings', 'range'];
  return {
    status: el('status').textContent,
    date: el('date').value,
    count: el('count').textContent,
    rows: [...el('rows').rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
    tabs: [...document.querySelectorAll('nav button')].filter((b) => !b.hidden)
      .map((b) => b.textContent + (b.getAttribute('aria-pressed') === 'true' ? ' *' : '')),
    shown: panes.filter((id) => el(id).checkVisibility()),
    route: el('map').querySelector('canvas') ? schematic(el('map').querySelector('canvas')) : el('map').textContent,
    note: el('map-note').textContent,
    settings: el('settings-title').textContent,
    toggle: el('toggle').textContent,
    hours: value('start', 'end'),
    range: value('first', 'last'),
    year: [el('year-title').textContent, el('year-days').querySelectorAll('button').length, el('span-first').value, el('span-last').value],
  };
}

const pick = (all, keys) => Object.fromEntries(keys.map((k) => [k, all[k]]));

// Asks `read` again until it answers `expected`; fails with its last answer
// when that does not come within the limit.
export async function settles(read, expected, limitMs = 10_000) {
  const until = Date.now() + limitMs;
  let answer = await read();
  while (!isDeepStrictEqual(answer, expected) && Date.now() < until) {
    await delay(50);
    answer = await read();
  }
  assert.deepEqual(answer, expected);
}

// Waits until every part of the view named in `expected` shows exactly that.
export function sees(page, expected) {
  return settles(async () => pick(await page.evaluate(view), Object.keys(expected)), expected);
}
