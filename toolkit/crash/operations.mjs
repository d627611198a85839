// The long operations, each started through the page as its owner starts it. An operation runs on
// the store another one left (`from`; 'empty' and 'version 1' are made first) and may leave its own
// for the next (`makes`). prepare() brings the page to the moment before the start; start() is the
// click or choice that begins the work; its end is the status line matching `done`. An operation
// of a second has `weight` 4: it takes four kills to an import's one.
import { ADDRESS } from '../launcher.mjs';
import { V1 } from '../day-store.mjs';
import { writeYears } from '../years.mjs';

const settings = (page) => page.locator('#settings').click();
const choose = (path) => (page) => page.locator('#zip').setInputFiles(path);

// The status line once it says `done`; a failure, or any other end, throws.
export async function finished(page, done, timeout = 300_000) {
  const status = page.locator('#status');
  await status.filter({ hasText: new RegExp(`${done.source}|실패`) }).waitFor({ timeout });
  const text = await status.textContent();
  if (!done.test(text)) throw new Error(`the operation failed: ${text}`);
  return text;
}

export function operations(files) {
  const { storeDays, storePoints } = files.scale;
  return [
    { name: 'import', from: 'empty', makes: 'imported', start: choose(files.archive), done: /일의 기록을 확인했습니다\.$/ },
    { name: 'import over', from: 'imported', start: choose(files.newer), done: /일의 기록을 확인했습니다\.$/ },
    {
      name: 'import from elsewhere', from: 'imported', makes: 'mixed', start: choose(files.timeline),
      done: /^Google 타임라인에서 \d+일의 기록을 가져왔습니다\.|^새로 가져올 기록이 없습니다\.$/,
    },
    {
      // The store an older version left, opened by this page: its shape upgraded and every day indexed.
      name: 'upgrade', weight: 4, from: 'version 1', makes: 'indexed', opensAt: 'crash-before-the-page', start: (page) => page.goto(ADDRESS),
      done: /^검색 색인을 모두 만들었습니다\.$/, notAgain: true,
    },
    {
      name: 'range to the bin', weight: 4, from: 'indexed', makes: 'binned', done: /^\d+일의 기록을 휴지통으로 옮겼습니다\.$/,
      prepare: async (page) => {
        await settings(page);
        await page.locator('#remove-range').click();
        await page.locator('#removal-first').fill('2021-03-01');
        await page.locator('#removal-last').fill('2021-12-31');
      },
      start: (page) => page.locator('#removal-confirm').click(),
    },
    {
      name: 'restore all', weight: 4, from: 'binned', done: /^\d+일의 기록을 되살렸습니다\./,
      prepare: async (page) => {
        await settings(page);
        await page.locator('#bin-summary').filter({ hasText: /^휴지통 \d+일/ }).waitFor();
      },
      start: (page) => page.locator('#restore-all').click(),
    },
    {
      name: 'emptying the bin', weight: 4, from: 'binned', done: /^휴지통의 \d+일을 완전히 지웠습니다\.$/,
      prepare: async (page) => {
        await settings(page);
        await page.locator('#bin-summary').filter({ hasText: /^휴지통 \d+일/ }).waitFor();
        await page.locator('#empty-bin').click();
      },
      start: (page) => page.locator('#removal-confirm').click(),
    },
    {
      name: 'backup', from: 'mixed', done: /^\d+일의 기록을 \d+개 파일로 백업했습니다\.$/,
      prepare: settings, start: (page) => page.locator('#backup').click(),
    },
  ].map((op) => ({ ...op, storeDays, storePoints }));
}

// The first version's store of `storeDays` days, written at an address where the page does not run.
export async function writeFirstVersion(page, { storeDays, storePoints }) {
  await page.evaluate(writeYears, { first: '2021-01-01', days: storeDays, points: storePoints, places: 2000, shape: V1 });
}
