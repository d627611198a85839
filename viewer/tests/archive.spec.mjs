// The archive reader against archives built to show one property each: what
// it accepts, the one message each malformed archive ends in, the browser's
// own errors, the route file check's edges, and a bounded randomized run.
import { testOnSharedPage as test, expect, seoul, point } from './support/fixtures.mjs';
import { routeName, bookName, XLSX } from '../../toolkit/days.mjs';
import { zip, bytes } from '../../toolkit/zip.mjs';
import { kind, addPicker, readArchive, readArchives } from '../../toolkit/read-archives.mjs';
import { MESSAGES as M, noWorkbook } from '../../toolkit/page-texts.mjs';
import { mutants } from '../../toolkit/zip-mutations.mjs';
import { makeWorkers, realWorkers } from './support/workers.mjs';

const D = '2024-03-09';
const D2 = '2024-03-10';
const MiB = 1024 * 1024;
const twoPoints = (date) => [point(date, '09:00:00'), point(date, '09:00:30', { lat: 37.5636, lon: 126.9869 })];
const routeText = (date, points = twoPoints(date), more = {}) => JSON.stringify({ version: 1, date, points, ...more });
const route = (date, over = {}) => ({ name: routeName(date), data: routeText(date), ...over });
const book = (date, over = {}) => ({ name: bookName(date), data: `workbook of ${date}`, ...over });
const day = (date) => [route(date), book(date)];
const zeros = (n) => Buffer.alloc(n);
const size = (text) => Buffer.byteLength(text);

// An archive whose first route entry has its local header at `offset(length of the archive)`.
function withLocalOffset(offset) {
  const entries = (at) => [route(D, { localOffset: at }), book(D)];
  const length = zip(entries(0)).length;
  return zip(entries(offset(length)));
}

// The tests share one page (testOnSharedPage): the reader leaves nothing behind.
test.beforeEach(async ({ page }) => {
  await addPicker(page);
});

const read = (page, archive) => readArchive(page, archive, { dir: test.info().outputDir });

test('reads good archives: days in directory order, points untouched, workbooks as spreadsheet blobs', async ({ page }) => {
  const skipped = { data: 'x', size: 0xffffffff, compressedSize: 0xffffffff, method: 99, localOffset: 0xfffffff0 };
  const cases = [
    ['deflated entries', zip(day(D)), [D]],
    ['stored entries', zip([route(D, { store: true }), book(D, { store: true })]), [D]],
    ['two days in directory order', zip([route(D2), route(D), book(D), book(D2)]), [D2, D]],
    ['trailing data descriptors', zip([route(D, { descriptor: true }), book(D, { descriptor: true, store: true })]), [D]],
    ['local name and extra field unlike the directory\'s', zip([route(D, { localName: 'x', localExtra: zeros(100) }), book(D)]), [D]],
    ['comment of 65,535 bytes', zip(day(D), { comment: Buffer.alloc(65535, 0x41) }), [D]],
    ['a false end signature inside the comment', zip(day(D), { comment: Buffer.concat([bytes('PK\x05\x06'), zeros(30)]) }), [D]],
    ['bytes before the first entry', zip(day(D), { prefix: Buffer.alloc(1000, 0x20) }), [D]],
    ['byte-order mark before the route file and a name', zip([route(D, { data: `\uFEFF${routeText(D)}`, name: `\uFEFFroutes/${D}.json` }), book(D)]), [D]],
    ['workbook without a route file is dropped', zip([...day(D), book(D2)]), [D]],
    ['look-alike names are skipped untested', zip([
      ...['readme.txt', `Routes/${D}.json`, `routes/${D}.json.bak`, `x/routes/${D}.json`, `excel/wayloom_${D}.xlsx`, `routes/${D}.JSON`]
        .map((name) => ({ name, ...skipped })),
      ...day(D)]), [D]],
    ['last directory record\'s comment runs past the end record', zip([...day(D), { name: 'readme.txt', data: 'x', commentLength: 0xffff }]), [D]],
  ];
  const outcomes = await readArchives(page, cases.map((c) => c[1]));
  cases.forEach(([title, , dates], i) => {
    const got = outcomes[i];
    expect(got.error, title).toBeUndefined();
    expect(got.days.map((d) => d.date), title).toEqual(dates);
    for (const d of got.days) {
      expect(d.keys, title).toEqual(['date', 'points', 'workbook']);
      expect(d.points, title).toEqual(twoPoints(d.date));
      expect(d.workbook, title).toEqual({ type: XLSX, size: `workbook of ${d.date}`.length, text: `workbook of ${d.date}` });
    }
  });
});

test('carries unknown point keys along and drops unknown file keys', async ({ page }) => {
  const points = [point(D, '10:00:00', { speed: 1.5, note: { a: [1] } }), point(D, '10:00:00', { region: '' })];
  const got = await read(page, zip([route(D, { data: routeText(D, points, { device: 'phone' }) }), book(D)]));
  expect(got.days[0].points).toEqual(points);
  expect(got.days[0].keys).toEqual(['date', 'points', 'workbook']);
});

test('each malformed archive ends in exactly its message', async ({ page }) => {
  const good = zip(day(D));
  const cases = [
    ['empty file', Buffer.alloc(0), M.file],
    ['21 bytes', good.subarray(good.length - 21), M.file],
    ['one byte after a 65,535-byte comment', zip(day(D), { comment: Buffer.alloc(65535, 0x41), append: 'x' }), M.file],
    ['one byte after the end record', zip(day(D), { append: '\0' }), M.file],
    ['comment length one short', zip(day(D), { comment: 'abc', commentLength: 2 }), M.file],
    ['end signature damaged', zip(day(D), { endSignature: 0x06054b51 }), M.file],
    ['directory offset past the end record', zip(day(D), { cdOffset: good.length }), M.list],
    ['directory offset at the end record', zip(day(D), { cdOffset: good.length - 22 }), M.list],
    ['entry count larger than the directory', zip(day(D), { count: 3 }), M.list],
    ['directory signature damaged', zip([route(D, { cdSignature: 0x02014b51 }), book(D)]), M.list],
    ['extra field running into the end record', zip([route(D, { extraLength: 200 }), book(D)]), M.list],
    ['local header not within the file', withLocalOffset((length) => length - 29), M.range],
    ['local header offset far beyond the file', withLocalOffset(() => 0xffffffff), M.range],
    ['local signature damaged', zip([route(D, { localSignature: 0x04034b51 }), book(D)]), M.range],
    ['duplicate route file', zip([route(D), route(D), book(D)]), M.range],
    ['duplicate workbook', zip([route(D), book(D), book(D)]), M.range],
    ['declared size 16 MiB + 1, refused before inflating', zip([route(D, { size: 16 * MiB + 1 }), book(D)]), M.range],
    ['data running past the end of the file', zip([route(D, { compressedSize: good.length }), book(D)]), M.entry],
    ['deflated size declared one byte short', zip([route(D, { size: size(routeText(D)) - 1 }), book(D)]), M.length],
    ['deflated size declared one byte long', zip([route(D, { size: size(routeText(D)) + 1 }), book(D)]), M.length],
    ['deflate bomb declared as 1,000 bytes', zip([route(D), book(D, { data: zeros(64 * MiB), size: 1000 })]), M.length],
    ['stored sizes differ', zip([route(D, { store: true, size: size(routeText(D)) + 1 }), book(D)]), M.method],
    ['method 12', zip([route(D, { method: 12 }), book(D)]), M.method],
    ['method 9', zip([route(D), book(D, { method: 9 })]), M.method],
    ['no entries', zip([]), M.none],
    ['only workbooks', zip([book(D), book(D2)]), M.none],
    ['only skipped entries', zip([{ name: 'readme.txt', data: 'hello' }]), M.none],
    ['route file without its workbook', zip([route(D), book(D2)]), noWorkbook(D)],
    ['impossible date in a matching name', zip([route('2024-13-45', { data: routeText('2024-13-45', twoPoints(D)) }), book('2024-13-45')]), M.route],
    ['all entries are read before any route file is parsed', zip([route(D, { data: '{' }), book(D, { method: 12 })]), M.method],
    ['route files are taken in directory order', zip([route(D2), route(D, { data: routeText(D, []) }), book(D)]), noWorkbook(D2)],
  ];
  const outcomes = await readArchives(page, cases.map((c) => c[1]));
  cases.forEach(([title, , message], i) => {
    expect(outcomes[i], title).toMatchObject({ error: { message } });
  });
  const none = await page.evaluate(() => readArchive(undefined).then(() => 'read', (e) => e.message));
  expect(none).toBe(M.size);
});

test('overlapping entries (zip-bomb layout) count against the limits each time', async ({ page }) => {
  test.setTimeout(120_000); // inflates up to 96 MiB per case
  // Every directory record below points at the data of the first workbook.
  const bomb = (copies, last) => zip([
    book('2024-01-01', { data: zeros(16 * MiB) }),
    ...Array.from({ length: copies }, (_, i) => book(`2024-01-0${i + 2}`, { sameDataAs: 0 })),
    ...last,
  ]);
  const r = size(routeText(D));
  const cases = [
    ['six times 16 MiB of workbooks, nothing else', bomb(5, []), M.none],
    ['seven times 16 MiB', bomb(6, []), M.range],
    ['same data under two route names', zip([route(D), route(D2, { sameDataAs: 0 }), book(D), book(D2)]), M.route],
    ['a route file and its workbook bring the total to exactly 96 MiB', bomb(4, [route(D), book(D, { data: zeros(16 * MiB - r) })]), [D]],
    ['one byte more', bomb(4, [route(D), book(D, { data: zeros(16 * MiB - r + 1) })]), M.range],
  ];
  for (const [title, archive, want] of cases) {
    const got = await read(page, archive);
    if (typeof want === 'string') expect(got, title).toMatchObject({ error: { message: want } });
    else expect(got.days?.map((d) => d.date), title).toEqual(want);
  }
});

test('a kept entry of exactly 16 MiB is read; one byte more is refused', async ({ page }) => {
  const at = (size) => zip([route(D), book(D, { data: zeros(size) })]);
  const exact = await read(page, at(16 * MiB));
  expect(exact.days?.[0].workbook).toMatchObject({ type: XLSX, size: 16 * MiB });
  expect(await read(page, at(16 * MiB + 1))).toMatchObject({ error: { message: M.range } });
});

test('a file of exactly 50 MiB is read; one byte more is refused without being read', async ({ page }) => {
  const exact = zip(day(D), { totalSize: 50 * MiB });
  expect(exact.length).toBe(50 * MiB);
  expect((await read(page, exact)).days?.map((d) => d.date)).toEqual([D]);

  // A blob made of nothing but its size: any read of it is recorded.
  const over = await page.evaluate(async () => {
    const file = new File([new Uint8Array(52428801)], 'big.zip');
    const reads = [];
    for (const [owner, names] of [[Blob.prototype, ['arrayBuffer', 'stream', 'slice', 'text', 'bytes']],
      [FileReader.prototype, ['readAsArrayBuffer', 'readAsBinaryString', 'readAsText', 'readAsDataURL']]]) {
      for (const name of names) {
        const original = owner[name];
        if (!original) continue;
        owner[name] = function (...args) { if (this === file || args[0] === file) reads.push(name); return original.apply(this, args); };
      }
    }
    const message = await readArchive(file).then(() => 'read', (e) => e.message);
    return { message, reads };
  });
  expect(over).toEqual({ message: M.size, reads: [] });
});

test('invalid UTF-8, invalid JSON and damaged deflate streams fail with the browser\'s own error', async ({ page }) => {
  const expected = await page.evaluate(async () => {
    const messageOf = (f) => { try { f(); return null; } catch (e) { return { name: e.name, message: e.message }; } };
    const inflated = async (bytes) => {
      const stream = new Blob([new Uint8Array(bytes)]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
      try {
        for (const reader = stream.getReader(); !(await reader.read()).done;);
        return null;
      } catch (e) { return { name: e.name, message: e.message }; }
    };
    return {
      utf8: messageOf(() => new TextDecoder('utf-8', { fatal: true }).decode(new Uint8Array([0xff]))),
      json: messageOf(() => JSON.parse('{"version":1,')),
      bom: messageOf(() => JSON.parse('\uFEFF{}')),
      nullVersion: messageOf(() => null.version),
      deflate: await inflated([0xff, 0xff, 0xff, 0xff]),
    };
  });
  const badUtf8 = Buffer.concat([bytes(routeText(D).slice(0, 20)), Buffer.from([0xc3, 0x28]), bytes(routeText(D).slice(20))]);
  const cases = [
    ['invalid UTF-8 in a route file', zip([route(D, { data: badUtf8 }), book(D)]), expected.utf8],
    ['invalid UTF-8 in the name of a skipped entry', zip([{ name: Buffer.from([0x72, 0xff, 0x2e]), data: 'x' }, ...day(D)]), expected.utf8],
    ['invalid JSON', zip([route(D, { data: '{"version":1,' }), book(D)]), expected.json],
    ['two byte-order marks: only one is dropped', zip([route(D, { data: '\uFEFF\uFEFF{}' }), book(D)]), expected.bom],
    ['damaged deflate stream', zip([route(D, { raw: Buffer.from([0xff, 0xff, 0xff, 0xff]), size: 10 }), book(D)]), expected.deflate],
    ['a route file whose JSON is null has no version to read', zip([route(D, { data: 'null' }), book(D)]), expected.nullVersion],
  ];
  const outcomes = await readArchives(page, cases.map((c) => c[1]));
  cases.forEach(([title, , error], i) => expect(outcomes[i], title).toMatchObject({ error }));
});

test('route file check: edges of each test', async ({ page }) => {
  const many = (n) => Array.from({ length: n }, (_, i) => ({ ...point(D, '08:00:00'), ms: seoul(D, '08:00:00') + i * 1000 }));
  const ko = (n) => '가'.repeat(n);
  const at = (ms) => ({ ...point(D, '00:00:00'), ms });
  const cases = [
    ['a point at 23:59:59.999 Seoul', [at(seoul(D2) - 1)], true],
    ['one millisecond later', [at(seoul(D2))], false],
    ['a point at 00:00:00.000 Seoul', [at(seoul(D))], true],
    ['one millisecond earlier', [at(seoul(D) - 1)], false],
    ['10000 points', many(10000), true],
    ['10001 points', many(10001), false],
    ['no points', [], false],
    ['equal instants', [point(D, '09:00:00'), point(D, '09:00:00')], true],
    ['an instant earlier than the one before', [point(D, '09:00:01'), point(D, '09:00:00')], false],
    ['lat 90, lon -180', [point(D, '09:00:00', { lat: 90, lon: -180 })], true],
    ['lat -90, lon 180', [point(D, '09:00:00', { lat: -90, lon: 180 })], true],
    ['lat just over 90', [point(D, '09:00:00', { lat: 90.000001 })], false],
    ['lon just under -180', [point(D, '09:00:00', { lon: -180.000001 })], false],
    ['lat written as text', [point(D, '09:00:00', { lat: '37.5' })], false],
    ['ms written as text', [point(D, '09:00:00', { ms: String(seoul(D, '09:00:00')) })], false],
    ['lon missing', [point(D, '09:00:00', { lon: undefined })], false],
    ['ms beyond what a date can hold', [point(D, '09:00:00', { ms: 1e16 })], false],
    ['ms at the largest date', [point(D, '09:00:00', { ms: 8.64e15 })], false],
    ['a missing point', [point(D, '09:00:00'), null], false],
    ['region of 500 Korean syllables', [point(D, '09:00:00', { region: ko(500) })], true],
    ['region of 501 Korean syllables', [point(D, '09:00:00', { region: ko(501) })], false],
    ['road of 500 code units', [point(D, '09:00:00', { road: 'a'.repeat(500) })], true],
    ['lot of 501 code units', [point(D, '09:00:00', { lot: 'a'.repeat(501) })], false],
    ['empty texts', [point(D, '09:00:00', { region: '', road: '', lot: '' })], true],
    ['region missing', [point(D, '09:00:00', { region: undefined })], false],
    ['region a number', [point(D, '09:00:00', { region: 3 })], false],
  ];
  const files = [
    ['version written as text', JSON.stringify({ version: '1', date: D, points: twoPoints(D) }), false],
    ['version 1.0', routeText(D).replace('"version":1', '"version":1.0'), true],
    ['version 2', JSON.stringify({ version: 2, date: D, points: twoPoints(D) }), false],
    ['date unlike the name', routeText(D2, twoPoints(D)), false],
    ['date missing', JSON.stringify({ version: 1, points: twoPoints(D) }), false],
    ['points an object', JSON.stringify({ version: 1, date: D, points: { 0: point(D, '09:00:00'), length: 1 } }), false],
    ['an array', JSON.stringify([routeText(D)]), false],
    ['a number', '1', false],
    ['a text', '"routes"', false],
  ];
  // Half a millisecond before a Seoul midnight before 1970: the date formatter drops the
  // fraction towards zero, so the instant shows as the later date, and belongs to it.
  const beforeMidnight = { ...point(D, '00:00:00'), ms: Date.UTC(1969, 11, 30, 15) - 0.5 };
  const dated = [
    ['a fractional instant before a midnight before 1970, on the date it shows', '1969-12-31', [beforeMidnight], true],
    ['the same instant on the date before', '1969-12-30', [beforeMidnight], false],
  ];
  const all = [...cases.map(([title, points, valid]) => [title, routeText(D, points), valid, D]),
    ...files.map((row) => [...row, D]),
    ...dated.map(([title, date, points, valid]) => [title, routeText(date, points), valid, date])];
  const outcomes = await readArchives(page, all.map(([, text, , date]) => zip([route(date, { data: text }), book(date)])));
  all.forEach(([title, , valid, date], i) => {
    if (valid) expect(outcomes[i].days?.map((d) => d.date), title).toEqual([date]);
    else expect(outcomes[i], title).toMatchObject({ error: { message: M.route } });
  });
});

// The deflated entries are inflated, and route files decoded, by a worker while the page checks
// the days before them; where no worker can be made, or the one made cannot inflate (its
// DecompressionStream taken away), the page does it all. Either way the same days and the same
// faults, an entry that does not inflate answered before any route file's fault, even one before it.
test('inflated by a worker or, without one, by the page: the same days, the same faults', async ({ page }) => {
  const damaged = { raw: Buffer.from([0xff, 0xff, 0xff, 0xff]), size: 10 };
  const badUtf8 = Buffer.concat([bytes(routeText(D).slice(0, 20)), Buffer.from([0xc3, 0x28]), bytes(routeText(D).slice(20))]);
  const imported = { name: `imported/${D2}.json`, data: JSON.stringify({ version: 1, date: D2, points: twoPoints(D2), sources: ['gpx'] }) };
  const cases = [
    ['days deflated and stored, and a backup\'s day from elsewhere', zip([...day(D), route(D2, { store: true }), book(D2), imported])],
    ['a workbook that does not inflate', zip([route(D), book(D, damaged)])],
    ['a route file inflated short of its size', zip([route(D, { size: size(routeText(D)) + 1 }), book(D)])],
    ['a deflate bomb', zip([route(D), book(D, { data: zeros(4 * MiB), size: 1000 })])],
    ['invalid UTF-8 in a route file', zip([route(D, { data: badUtf8 }), book(D)])],
    ['invalid UTF-8, then an entry that does not inflate', zip([route(D, { data: badUtf8 }), book(D), route(D2), book(D2, damaged)])],
    ['invalid JSON, then an entry inflated beyond its size', zip([route(D, { data: '{' }), book(D), route(D2), book(D2, { size: 3 })])],
    ['a route file without its workbook, then one that does not inflate', zip([route(D), route(D2), book(D2, damaged)])],
    ['a sound day, then a route file that is not sound', zip([...day(D), route(D2, { data: routeText(D2, []) }), book(D2)])],
    ['a sound day, then a workbook without its route file that does not inflate', zip([...day(D), book(D2, damaged)])],
  ];
  const outcomes = {};
  for (const workers of ['as they are', 'none', 'without DecompressionStream']) {
    await makeWorkers(page, workers);
    const read = await readArchives(page, cases.map((c) => c[1])).finally(() => realWorkers(page));
    outcomes[workers] = { read: read.map(({ ms, ...outcome }) => outcome), made: await page.evaluate(() => window.workersMade) };
  }
  expect(outcomes['as they are'].made).toBe(cases.length);
  expect(outcomes.none.made).toBe(0);
  expect(outcomes['as they are'].read).toEqual(outcomes.none.read);
  expect(outcomes['without DecompressionStream'].read).toEqual(outcomes.none.read);
  const [sound, workbook, short, bomb, utf8, utf8First, json, noBook, unsound, orphan] = outcomes['as they are'].read;
  expect(sound.days.map((d) => [d.date, d.points])).toEqual([[D, twoPoints(D)], [D2, twoPoints(D2)]]);
  for (const outcome of [workbook, utf8First, noBook, orphan]) expect(outcome.error).toEqual(workbook.error);
  expect(workbook.error.name).toBe('TypeError');
  expect(utf8.error.name).toBe('TypeError');
  expect(utf8.error).not.toEqual(workbook.error);
  for (const outcome of [short, bomb, json]) expect(outcome).toMatchObject({ error: { message: M.length } });
  expect(unsound).toMatchObject({ error: { message: M.route } });
});

// How long each read takes is the import benchmark's to measure (bench/import/fuzz.mjs); here a
// read that never ends is the fault, caught by the reader's bound and sorted as one.
test('randomized damage always ends in days, a known message or a browser error', async ({ page }) => {
  test.setTimeout(120_000);
  const valid = zip([
    route(D, { data: routeText(D, Array.from({ length: 30 }, (_, i) => point(D, `09:${String(i).padStart(2, '0')}:00`))) }),
    route(D2, { store: true }), book(D), book(D2, { store: true }), { name: 'readme.txt', data: 'hello' },
  ], { comment: 'Wayloom export' });
  const list = mutants(valid, 300, 4);
  const outcomes = await readArchives(page, list.map((m) => m.bytes));
  const wrong = outcomes
    .map((o, i) => ({ how: list[i].how, kind: kind(o), error: o.error }))
    .filter((o) => o.kind === 'fault');
  expect(wrong).toEqual([]);
});
