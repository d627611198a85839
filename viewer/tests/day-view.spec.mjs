// The day view: choosing a date, the table, the selection and its detail,
// refreshes overtaken by newer ones, phone-mode polls, and the workbook download.
import { test, expect, pointsOn, TODAY, poll } from './support/fixtures.mjs';
import {
  openWithStored, showDate, tableText, selectedRows, expectSelected, timeButton, recordChanges,
} from './support/view.mjs';
import { NO_RECORDS, INDEX_BUILT, lookupFailed, countLine } from '../../toolkit/page-texts.mjs';

const MARCH_8 = { date: '2024-03-08', points: pointsOn('2024-03-08', [
  ['08:00:00', 37.5, 127.0], ['08:01:00', 37.51, 127.01], ['08:02:00', 37.52, 127.02]]), workbook: 'book of the 8th' };
const MARCH_7 = { date: '2024-03-07', points: pointsOn('2024-03-07', [
  ['21:00:00', 35.1, 129.0], ['21:03:30', 35.2, 129.1]]) };

test('choosing dates shows each day from its first point, and a day without records says so', async ({ page }) => {
  await openWithStored(page, [MARCH_8, MARCH_7]);
  await showDate(page, '2024-03-08');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-08', 3));
  expect(await tableText(page)).toEqual([
    ['08:00:00', '지역 1', '도로 1', '지번 1'], ['08:01:00', '지역 2', '도로 2', '지번 2'],
    ['08:02:00', '지역 3', '도로 3', '지번 3']]);
  await expectSelected(page, 0);
  await timeButton(page, 2).click();
  await expectSelected(page, 2);

  await showDate(page, '2024-03-07');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-07', 2));
  await expect(page.locator('#rows tr')).toHaveCount(2);
  await expectSelected(page, 0);

  await showDate(page, '2024-03-01');
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  await expect(page.locator('#rows tr')).toHaveCount(0);
  await expect(page.locator('#detail')).toBeHidden();
  await expect(page.locator('#map')).toHaveText(NO_RECORDS);
  await expect(page.locator('#download')).toBeHidden();
});

for (const outcome of ['answers', 'fails']) {
  test(`a date change overtaken by a newer one shows nothing of it when its read ${outcome} last`, async ({ page }) => {
    await openWithStored(page, [MARCH_8, MARCH_7]);
    // The first read is held back until the second has been shown: a slow database. The
    // refresh that asked for it is kept (shown.loading, set as the read starts), to wait for.
    await page.evaluate(({ slow, fail }) => {
      const real = window.getDay;
      window.__slow = { release: null, refresh: null };
      const gate = new Promise((done) => { window.__slow.release = done; });
      window.getDay = async (date) => {
        if (date === slow) queueMicrotask(() => { window.__slow.refresh ??= shown.loading; });
        const day = await real(date);
        if (date !== slow) return day;
        await gate;
        if (fail) throw new Error('느린 조회 오류');
        return day;
      };
    }, { slow: '2024-03-08', fail: outcome === 'fails' });
    await showDate(page, '2024-03-08');
    await showDate(page, '2024-03-07');
    await expect(page.locator('#count')).toHaveText(countLine('2024-03-07', 2));
    // The stored days' index is built meanwhile: the status line is read once it has said so.
    await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
    const status = await page.locator('#status').textContent();

    // Released, the overtaken refresh runs to its end; only then is the screen read.
    await page.evaluate(() => {
      if (!(window.__slow.refresh instanceof Promise)) throw new Error('no refresh read the held day');
      window.__slow.release();
      return window.__slow.refresh;
    });
    await expect(page.locator('#count')).toHaveText(countLine('2024-03-07', 2));
    expect(await tableText(page)).toEqual([['21:00:00', '지역 1', '도로 1', '지번 1'], ['21:03:30', '지역 2', '도로 2', '지번 2']]);
    await expect(page.locator('#status')).toHaveText(status);
  });
}

test('an empty date shows no records without opening a transaction', async ({ page }) => {
  await page.addInitScript(() => {
    window.__transactions = 0;
    const real = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function counted(...args) {
      window.__transactions += 1;
      return real.apply(this, args);
    };
  });
  await openWithStored(page, [MARCH_8]);
  await showDate(page, '2024-03-08');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-08', 3));
  // The stored day's index is built in the background, with transactions of its own.
  await expect(page.locator('#status')).toHaveText(INDEX_BUILT);
  const before = await page.evaluate(() => window.__transactions);

  await showDate(page, '');
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  await expect(page.locator('#rows tr')).toHaveCount(0);
  await expect(page.locator('#detail')).toBeHidden();
  expect(await page.evaluate(() => window.__transactions)).toBe(before);
});

test('a time button pressed on the spreadsheet tab returns to the route tab on that point', async ({ page }) => {
  await openWithStored(page, [MARCH_8]);
  await showDate(page, '2024-03-08');
  await page.locator('#excel').click();
  await expect(page.locator('#map-pane')).toBeHidden();
  await timeButton(page, 1).click();
  await expect(page.locator('#map-pane')).toBeVisible();
  await expect(page.getByRole('button', { name: '날짜별 지도' })).toHaveAttribute('aria-pressed', 'true');
  await expectSelected(page, 1);
});

test('markup in a point is shown as text in the table and the detail', async ({ page }) => {
  const point = { ...MARCH_8.points[0], region: '<b>굵게</b>', road: '<img src=x onerror="window.__ran=1">', lot: '&amp; <i>x</i>' };
  await openWithStored(page, [{ date: '2024-03-08', points: [point] }]);
  await showDate(page, '2024-03-08');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-08', 1));
  expect(await tableText(page)).toEqual([['08:00:00', point.region, point.road, point.lot]]);
  await expect(page.locator('#detail p')).toHaveText(['08:00:00', point.region, point.road, point.lot]);
  await expect(page.locator('#rows b, #rows img, #rows i, #detail b, #detail img, #detail i')).toHaveCount(0);
  expect(await page.evaluate(() => window.__ran)).toBeUndefined();
});

test('the count uses the browser\'s digit grouping', async ({ page }) => {
  const points = Array.from({ length: 1234 }, (_, i) => ({ ...MARCH_8.points[0], ms: MARCH_8.points[0].ms + i * 1000 }));
  await openWithStored(page, [{ date: '2024-03-08', points }]);
  await showDate(page, '2024-03-08');
  await expect(page.locator('#count')).toHaveText(countLine('2024-03-08', 1234));
  await expect(page.locator('#rows tr')).toHaveCount(1234);
});

test('the day\'s workbook downloads under its date', async ({ page }) => {
  await openWithStored(page, [MARCH_8, MARCH_7]);
  await showDate(page, '2024-03-08');
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
  expect(download.suggestedFilename()).toBe('Wayloom_2024-03-08.xlsx');
  const bytes = [];
  for await (const chunk of await download.createReadStream()) bytes.push(chunk);
  expect(Buffer.concat(bytes).toString()).toBe('book of the 8th');
});

test.describe('phone mode', () => {
  const day = pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.5, 127.01], ['09:02:00', 37.5, 127.02]]);
  const more = [...day, ...pointsOn(TODAY, [['09:03:00', 37.5, 127.03]]).map((p) => ({ ...p, region: '지역 4', road: '도로 4', lot: '지번 4' }))];

  test.beforeEach(async ({ phone }) => {
    await phone.openDay(day);
  });

  test('a poll with the same points leaves the table, selection, detail and drawing untouched', async ({ page, phone }) => {
    await timeButton(page, 2).click();
    await expectSelected(page, 2);
    const changes = await recordChanges(page, ['count', 'rows', 'detail', 'map']);
    const asked = (await phone.calls('records')).length;
    await poll(page);
    expect((await phone.calls('records')).length).toBe(asked + 1);
    await page.evaluate(() => new Promise((done) => queueMicrotask(done)));
    expect(await changes.seen()).toEqual([]);
    await expectSelected(page, 2);
  });

  test('a poll bringing one more point grows the table and keeps the selection without announcing it again', async ({ page, phone }) => {
    await timeButton(page, 1).click();
    await expectSelected(page, 1);
    const announced = await recordChanges(page, ['detail']);
    await phone.set({ days: { [TODAY]: more } });
    await poll(page);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, 4));
    expect((await tableText(page))[3]).toEqual(['09:03:00', '지역 4', '도로 4', '지번 4']);
    await expectSelected(page, 1);
    expect(await announced.seen()).toEqual([]);
    await timeButton(page, 3).click();
    await expectSelected(page, 3);
    expect((await announced.seen()).length).toBeGreaterThan(0);
  });

  const failures = [
    { name: 'a null day', patch: { recordsText: 'null' }, status: lookupFailed('기록 파일을 확인해 주세요.') },
    { name: 'a failing bridge', patch: { fail: { records: '다리 오류' } }, status: lookupFailed('다리 오류') },
  ];
  for (const { name, patch, status } of failures) {
    test(`${name} is reported and the shown day stays`, async ({ page, phone }) => {
      await timeButton(page, 1).click();
      await phone.set(patch);
      await poll(page);
      await expect(page.locator('#status')).toHaveText(status);
      await expect(page.locator('#rows tr')).toHaveCount(3);
      expect(await selectedRows(page)).toEqual([1]);
    });
  }
});

test('every time cell shows the Seoul clock, also where the zone changed its offset', async ({ page, phone }) => {
  // Around each change: the seconds before and after, and quarters that hold the change.
  const changes = ['1908-03-31T15:32:08Z', '1912-01-01T00:00:00+08:30', '1954-03-21T00:00:00+09:00', '1961-08-10T00:00:00+08:30',
    '1987-05-10T02:00:00+09:00', '1987-10-11T03:00:00+10:00', '1988-05-08T02:00:00+09:00', '1988-10-09T03:00:00+10:00'];
  const instants = changes.flatMap((when) => {
    const at = Date.parse(when);
    return [-900_001, -60_000, -1001, -1000, -1, 0, 1, 999, 1000, 59_999, 899_999, 900_000].map((d) => at + d);
  });
  instants.push(Date.UTC(1969, 11, 30, 15) - 0.5, Date.UTC(1969, 11, 31, 14, 59, 59, 999), 0, -1, 8.64e15 - 1,
    Date.parse('2024-03-09T23:59:59.999+09:00'), Date.parse('2024-03-09T00:00:00+09:00'));
  const day = instants.map((ms) => ({ ms, lat: 37.5, lon: 127, region: '', road: '', lot: '' }));
  await phone.openDay(day);
  const shown = (await tableText(page)).map(([time]) => time);
  const expected = await page.evaluate((list) => {
    const clock = new Intl.DateTimeFormat('ko-KR', {
      timeZone: 'Asia/Seoul', hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit',
    });
    return list.map((ms) => clock.format(ms));
  }, instants);
  expect(shown).toEqual(expected);
});

test('a narrow table keeps a row per point: time and region on one line, the two addresses under them', async ({ page, phone }) => {
  const places = { region: '서울특별시 성동구 성수동1가', road: '서울특별시 성동구 뚝섬로 273 서울숲공원', lot: '서울특별시 성동구 성수동1가 685-20' };
  const day = ['09:00:00', '09:01:00'].map((time) => ({ ...pointsOn(TODAY, [[time, 37.54, 127.04]])[0], ...places }));
  for (const [width, lines] of [[1280, 1], [390, 3]]) {
    await page.setViewportSize({ width, height: 844 });
    await phone.openDay(day);
    const boxes = await page.locator('#rows tr').first().evaluate((row) => [row, ...row.cells].map((c) => {
      const { left, top, width: w, height } = c.getBoundingClientRect();
      return { left, top, width: w, height };
    }));
    const [row, time, region, road, lot] = boxes;
    const tops = [...new Set([time, region, road, lot].map((c) => Math.round(c.top)))];
    expect(tops, `${width} px`).toHaveLength(lines);
    expect(region.top).toBe(time.top);
    if (lines === 3) {
      expect(road.top).toBeGreaterThanOrEqual(time.top + time.height - 1);
      expect(lot.top).toBeGreaterThanOrEqual(road.top + road.height - 1);
      for (const cell of [road, lot]) expect([cell.left, cell.width]).toEqual([row.left, row.width]);
      // Each address reads on one line or two, not in a column of words.
      for (const cell of [region, road, lot]) expect(cell.height).toBeLessThan(60);
    }
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(width);
  }
});
