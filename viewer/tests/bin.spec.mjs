// Deleting records and the bin: one day, a range, everything; restoring by the import's rule;
// emptying for good; and a store that fails safe (a full disk, a damaged day, another tab).
import { test, expect, seoul, point } from './support/fixtures.mjs';
import {
  NO_RECORDS, UNREADABLE, STORE_TAKEN, NOTHING_STORED, NOTHING_FOUND, importFailed, lookupFailed, countLine, storedSpan, binSpan,
  foundIn, backedUp, REMOVING, moved, restored, emptied, deleteFailed, BIN_EMPTY, unreadableLeft, NO_ROOM_KEPT, leftInBin,
} from '../../toolkit/page-texts.mjs';
import { archiveOf, importDays, showDate, storeDays, storedDays, storedPlaces, countStored } from './support/view.mjs';
import { dayPoints, random } from '../../toolkit/days.mjs';
import { ADDRESS } from '../../toolkit/launcher.mjs';

const HOME = { region: '서울특별시 마포구 서교동', road: '서울특별시 마포구 양화로 160', lot: '서교동 353-1' };
const WORK = { region: '서울특별시 중구 태평로1가', road: '서울특별시 중구 세종대로 110', lot: '태평로1가 31' };
const day = (date, last = '18:00:00', place = WORK) => [point(date, '08:00:00', HOME), point(date, last, place)];
const DAYS = { '2024-03-01': day('2024-03-01'), '2024-03-02': day('2024-03-02'), '2024-03-05': day('2024-03-05') };

const dialog = (page) => page.getByRole('dialog', { name: '기록 지우기' });
const binBlock = (page) => page.locator('#bin-block');

async function openSettings(page) {
  await page.getByRole('button', { name: '지도 설정' }).click();
}

// The shown day deleted as the user does it, confirmed in the dialog; waits for the page's word.
async function deleteShownDay(page) {
  await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
  await dialog(page).getByRole('button', { name: '지우기', exact: true }).click();
  await expect(page.locator('#status')).toHaveText(moved(1));
}

test.describe('with three days stored', () => {
  test.beforeEach(async ({ page }) => {
    await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
    await page.goto('/');
    await importDays(page, DAYS);
  });

  test('deleting the shown day asks first, Cancel first, then the day leaves every view of the records', async ({ page }) => {
    await showDate(page, '2024-03-02');
    await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
    await expect(dialog(page)).toBeVisible();
    await expect(dialog(page).locator('#removal-text')).toHaveText(REMOVING.day('2024-03-02', 2));
    await expect(dialog(page).getByRole('button', { name: '취소' })).toBeFocused();
    await page.keyboard.press('Enter');  // Cancel, as focused
    await expect(dialog(page)).toBeHidden();
    await expect(page.locator('#count')).toHaveText(countLine('2024-03-02', 2));

    await deleteShownDay(page);
    await expect(page.locator('#count')).toHaveText(NO_RECORDS);
    await expect(page.getByRole('button', { name: '이 날 기록 지우기' })).toBeHidden();
    await showDate(page, '2024-03-01');
    await page.getByRole('button', { name: '다음 기록일' }).click();
    await expect(page.locator('#date')).toHaveValue('2024-03-05');
    await page.getByRole('button', { name: '달력' }).click();
    await expect(page.getByRole('region', { name: '기록 달력' }).getByRole('button', { name: /기록$/ }))
      .toHaveText(['1', '5']);
    await page.getByRole('searchbox', { name: '기록 검색' }).fill('세종대로');
    await expect(page.locator('#result-days button')).toHaveText([/^2024-03-05 /, /^2024-03-01 /]);

    await openSettings(page);
    await expect(page.locator('#archive-days')).toHaveText(storedSpan(2, '2024-03-01', '2024-03-05'));
    await expect(binBlock(page).locator('#bin-summary')).toHaveText(binSpan(1, '2024-03-02', '2024-03-02'));
    await expect(binBlock(page).getByRole('button', { name: '2024-03-02 되살리기' })).toBeVisible();
    await page.getByRole('button', { name: '전체 기록 백업' }).click();
    await expect(page.locator('#status')).toHaveText(backedUp(2, 1));
  });

  test('a range counts the stored days between its dates, and everything counts them all', async ({ page }) => {
    await openSettings(page);
    await page.getByRole('button', { name: '기간 지우기' }).click();
    const confirm = dialog(page).getByRole('button', { name: '지우기', exact: true });
    await expect(dialog(page).getByLabel('지울 첫 날')).toHaveValue('2024-03-05');  // the shown date
    await expect(dialog(page).getByRole('button', { name: '취소' })).toBeFocused();
    const cases = [
      ['2024-03-05', '2024-03-05', 1], ['2024-03-01', '2024-03-05', 3], ['2024-03-03', '2024-03-04', 0],
      ['2024-03-02', '2024-03-01', 0], ['2024-02-01', '2024-03-02', 2],
    ];
    for (const [first, last, n] of cases) {
      await dialog(page).getByLabel('지울 첫 날').fill(first);
      await dialog(page).getByLabel('지울 마지막 날').fill(last);
      await expect(dialog(page).locator('#removal-text'), `${first}..${last}`).toHaveText(REMOVING.range(n));
      if (n) await expect(confirm).toBeEnabled();
      else await expect(confirm).toBeDisabled();
    }
    await confirm.click();
    await expect(page.locator('#status')).toHaveText(moved(2));
    await expect(page.locator('#archive-days')).toHaveText(storedSpan(1, '2024-03-05', '2024-03-05'));

    await page.getByRole('button', { name: '전체 기록 지우기' }).click();
    await expect(dialog(page).locator('#removal-text')).toHaveText(REMOVING.all(1));
    await expect(dialog(page).getByLabel('지울 첫 날')).toBeHidden();
    await confirm.click();
    await expect(page.locator('#status')).toHaveText(moved(1));
    await expect(page.locator('#archive-days')).toHaveText(NOTHING_STORED);
    await expect(page.locator('#bin-summary')).toHaveText(binSpan(3, '2024-03-01', '2024-03-05'));
    expect(await countStored(page, 'digests')).toBe(0);
  });

  test('restoring all brings back what the bin holds when it runs, not only the entries it listed', async ({ page }) => {
    await showDate(page, '2024-03-02');
    await deleteShownDay(page);
    await openSettings(page);
    await expect(page.locator('#bin-summary')).toHaveText(binSpan(1, '2024-03-02', '2024-03-02'));
    await page.getByRole('button', { name: '전체 기록 지우기' }).click();
    await expect(dialog(page).locator('#removal-text')).toHaveText(REMOVING.all(2));
    // Both asked for in one go: the bin as listed still holds one entry when the restore is asked for.
    await page.evaluate(() => {
      document.querySelector('#removal-confirm').click();
      document.querySelector('#restore-all').click();
    });
    await expect(page.locator('#status')).toHaveText(restored(3));
    await expect(page.locator('#archive-days')).toHaveText(storedSpan(3, '2024-03-01', '2024-03-05'));
    await expect(page.locator('#bin-summary')).toHaveText(BIN_EMPTY);
  });

  // [last point of the day deleted, last point of the day imported since]: the later one stays.
  for (const [binned, since] of [['18:00:00', '19:00:00'], ['19:00:00', '18:30:00']]) {
    test(`restoring a day that ends at ${binned} over one stored since that ends at ${since}`, async ({ page }) => {
      await importDays(page, { '2024-03-01': day('2024-03-01', binned) }, 'first.zip');
      await showDate(page, '2024-03-01');
      await deleteShownDay(page);
      await importDays(page, { '2024-03-01': day('2024-03-01', since, HOME) }, 'since.zip');
      await openSettings(page);
      await binBlock(page).getByRole('button', { name: '2024-03-01 되살리기' }).click();
      const later = binned > since ? binned : since;
      await expect(page.locator('#status')).toHaveText(binned > since ? restored(1)
        : restored(0) + leftInBin(['2024-03-01']));
      // The other one is in the bin either way.
      await expect(page.locator('#bin-summary')).toHaveText(binSpan(1, '2024-03-01', '2024-03-01'));
      await page.getByRole('button', { name: '날짜별 지도' }).click();
      await expect(page.locator('#rows tr').last().locator('td').first()).toHaveText(later);
      // The search knows the day that stayed: the work day's last point, or the home day's two.
      await page.getByRole('searchbox', { name: '기록 검색' }).fill(binned > since ? '세종대로' : '양화로');
      const from = binned > since ? later : '08:00';
      await expect(page.locator('#result-days button').last()).toHaveText(new RegExp(`^2024-03-01 · ${from.slice(0, 5)}–${later.slice(0, 5)} `));
    });
  }

  test('the bin lasts across a reload; emptying it asks again and deletes for good', async ({ page }) => {
    const roads = async () => (await storedPlaces(page)).map(([, road]) => road).sort();
    expect(await roads()).toEqual([WORK.road, HOME.road].sort());
    await openSettings(page);
    await page.getByRole('button', { name: '전체 기록 지우기' }).click();
    await dialog(page).getByRole('button', { name: '지우기', exact: true }).click();
    await expect(page.locator('#status')).toHaveText(moved(3));
    await page.reload();
    await openSettings(page);
    await expect(page.locator('#bin-summary')).toHaveText(binSpan(3, '2024-03-01', '2024-03-05'));
    await binBlock(page).getByRole('button', { name: '2024-03-05 되살리기' }).click();
    await expect(page.locator('#status')).toHaveText(restored(1));
    await expect(page.locator('#archive-days')).toHaveText(storedSpan(1, '2024-03-05', '2024-03-05'));

    // 2024-03-01 and 02 are gone for good, and with them the home no other day names.
    await importDays(page, { '2024-03-05': [point('2024-03-05', '20:00:00', WORK)] }, 'work-only.zip');
    await openSettings(page);
    await page.getByRole('button', { name: '휴지통 비우기' }).click();
    const empty = page.getByRole('dialog', { name: '휴지통 비우기' });
    await expect(empty.locator('#removal-text')).toHaveText(REMOVING.empty(2));
    await expect(empty.getByRole('button', { name: '취소' })).toBeFocused();
    await empty.getByRole('button', { name: '완전히 지우기' }).click();
    await expect(page.locator('#status')).toHaveText(emptied(2));
    await expect(page.locator('#bin-summary')).toHaveText(BIN_EMPTY);
    expect(await storedDays(page).then((list) => list.map((d) => d.date))).toEqual(['2024-03-05']);
    expect(await roads()).toEqual([WORK.road]);
    await page.getByRole('searchbox', { name: '기록 검색' }).fill('양화로');
    await expect(page.locator('#results-count')).toHaveText(NOTHING_FOUND);
  });

  test('a damaged day says so for its date alone; the search and the backup go on, and the backup names it', async ({ page }) => {
    await storeDays(page, [{ date: '2024-03-03', points: { not: 'a list' } }]);
    await showDate(page, '2024-03-03');
    await expect(page.locator('#status')).toHaveText(lookupFailed(UNREADABLE));
    await showDate(page, '2024-03-02');
    await expect(page.locator('#count')).toHaveText(countLine('2024-03-02', 2));
    await page.getByRole('searchbox', { name: '기록 검색' }).fill('양화로');
    await expect(page.locator('#results-count')).toHaveText(foundIn(3));
    await openSettings(page);
    await page.getByRole('button', { name: '전체 기록 백업' }).click();
    await expect(page.locator('#status')).toHaveText(backedUp(3, 1) + unreadableLeft(['2024-03-03']));
  });

  test('a day deleted before the index reached it comes back with a digest: found at once', async ({ page }) => {
    // Written beside the open page, the day waits for its digest until the page next opens.
    await storeDays(page, [{ date: '2024-03-03', points: day('2024-03-03', '17:00:00', { ...WORK, road: '서울특별시 중구 을지로 1' }) }]);
    await showDate(page, '2024-03-03');
    await expect(page.locator('#count')).toHaveText(countLine('2024-03-03', 2));
    await deleteShownDay(page);
    await openSettings(page);
    await binBlock(page).getByRole('button', { name: '2024-03-03 되살리기' }).click();
    await expect(page.locator('#status')).toHaveText(restored(1));
    await page.getByRole('searchbox', { name: '기록 검색' }).fill('을지로');
    await expect(page.locator('#result-days button')).toHaveText([/^2024-03-03 · 17:00–17:00 · 서울특별시 중구 을지로 1 · 1개 지점$/]);
    expect(await countStored(page, 'digests')).toBe(4);
  });

  test('a digest the index builder drafted before the bin was emptied of its day is not written', async ({ page }) => {
    // Written beside the open page, the day has no digest; its road is named by no other day.
    await storeDays(page, [{ date: '2024-03-03', points: day('2024-03-03', '17:00:00', { ...WORK, road: '서울특별시 중구 을지로 1' }) }]);
    await page.evaluate(async () => {
      // The builder's own run, with the day moved into the bin and the bin emptied once the
      // builder has read and drafted it, just before its write.
      const write = saveDigests;
      saveDigests = async (drafts, epoch) => {
        saveDigests = write;
        await binDays(['2024-03-03']);
        await emptyBin();
        return write(drafts, epoch);
      };
      await buildIndex();
    });
    expect(await countStored(page, 'digests')).toBe(3);
    expect((await storedPlaces(page)).map(([, road]) => road)).not.toContain('서울특별시 중구 을지로 1');
    await page.getByRole('searchbox', { name: '기록 검색' }).fill('을지로');
    await expect(page.locator('#results-count')).toHaveText(NOTHING_FOUND);
  });

  test('a deletion that cannot be made changes nothing and says so', async ({ page, context }) => {
    const elsewhere = await context.newPage();
    await elsewhere.goto('/elsewhere');
    await elsewhere.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('wayloom', 1000);
      open.onsuccess = () => { open.result.close(); resolve(); };
    }));
    await expect(page.locator('#status')).toHaveText(STORE_TAKEN);
    await page.getByRole('button', { name: '이 날 기록 지우기' }).click();
    await dialog(page).getByRole('button', { name: '지우기', exact: true }).click();
    await expect(page.locator('#status')).toHaveText(deleteFailed(STORE_TAKEN));
    expect([await countStored(elsewhere, 'days'), await countStored(elsewhere, 'hidden')]).toEqual([3, 0]);
  });
});

test('an import that does not fit the disk says so and leaves the store exactly as it was', async ({ page }) => {
  // The quota holds only when it is set before the page's address first touches its storage.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(ADDRESS).origin, quotaSize: 3 * 1024 * 1024 });
  await page.clock.setFixedTime(seoul('2024-05-01', '12:00:00'));
  await page.goto('/');
  await importDays(page, DAYS);
  const before = await storedDays(page);
  const digests = await countStored(page, 'digests');
  // Days of many points, with addresses that do not compress: more than the room left.
  const rand = random(9);
  const big = {};
  for (const date of ['2024-04-01', '2024-04-02', '2024-04-03']) {
    big[date] = dayPoints(date, { count: 10000, seed: 9 }).map((p, i) => ({ ...p, lot: `${i} ${rand().toString(36)}` }));
  }
  await page.locator('#zip').setInputFiles(archiveOf(big, 'big.zip'));
  await expect(page.locator('#status')).toHaveText(importFailed(NO_ROOM_KEPT), { timeout: 20_000 });
  expect(await storedDays(page)).toEqual(before);
  expect(await countStored(page, 'digests')).toBe(digests);
});
