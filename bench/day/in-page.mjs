// Functions run inside the viewer page by page.evaluate. Each returns the
// milliseconds from its start until the browser has laid out the result, so
// the refreshes and the floor are measured the same way.

// A refresh that shows `date`: table, detail and schematic.
export async function timeRefresh(date) {
  const t0 = performance.now();
  document.getElementById('date').value = date;
  await refresh();
  document.getElementById('rows').lastElementChild?.getBoundingClientRect();
  const took = performance.now() - t0;
  // Untimed: let the change be painted, so the next measurement does not share the machine with it.
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return { took, count: document.getElementById('count').textContent };
}

// The floor: the same rows built into the page's own table, in its place and
// style, replacing the rows there as a refresh does, and nothing else.
export async function timeFloor(points) {
  const format = new Intl.DateTimeFormat('ko-KR', {
    timeZone: 'Asia/Seoul', hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit',
  });
  const body = document.getElementById('rows');
  const t0 = performance.now();
  const rows = document.createDocumentFragment();
  for (const p of points) {
    const row = document.createElement('tr');
    const cell = document.createElement('td');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = format.format(p.ms);
    cell.append(button);
    row.append(cell);
    for (const text of [p.region, p.road, p.lot]) {
      const td = document.createElement('td');
      td.textContent = text;
      row.append(td);
    }
    rows.append(row);
  }
  body.replaceChildren(rows);
  body.lastElementChild.getBoundingClientRect();
  const took = performance.now() - t0;
  // Untimed: let the change be painted, so the next measurement does not share the machine with it.
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return took;
}


// A phone host answering from fixed texts. A real bridge hands over a new
// string on every call, so each answer is a separate copy of the same text.
export function installHost({ texts, copies }) {
  const made = Object.fromEntries(Object.entries(texts).map(([date, text]) => [date,
    Array.from({ length: copies }, () => JSON.stringify(JSON.parse(text)))]));
  let calls = 0;
  window.WayloomApp = {
    options: () => '{"enabled":true}',
    records: (date) => (made[date] ? made[date][calls++ % copies] : '[]'),
    configure() {}, settings() {}, enabled() {}, export() {},
  };
}
