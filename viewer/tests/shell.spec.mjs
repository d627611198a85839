// The page shell: host detection and labels, tabs and layout, start-up values.
import { test, expect, pointsOn } from './support/fixtures.mjs';
import { NOTE_OFFLINE } from '../../toolkit/page-texts.mjs';
import { TODAY, pressed } from './support/view.mjs';

const box = (locator) => locator.boundingBox();

test.describe('host labels', () => {
  test('browser mode offers import and map settings only', async ({ page }) => {
    await page.goto('/');
    await expect(page.locator('#transfer')).toHaveText('기록 가져오기');
    await expect(page.locator('#settings')).toHaveText('지도 설정');
    await page.locator('#settings').click();
    await expect(page.locator('#settings-title')).toHaveText('지도 설정');
    await expect(page.locator('#phone-settings')).toBeHidden();
    await expect(page.locator('#configure')).toBeVisible();
    await expect(page.locator('#key-note')).toHaveText('Web Dynamic Map의 Key ID를 입력하면 네이버 배경지도를 사용할 수 있습니다.');
  });

  test('phone mode offers export and recording settings', async ({ page, phone }) => {
    await phone.open({ options: { enabled: true } });
    await expect(page.locator('#transfer')).toHaveText('PC로 내보내기');
    await expect(page.locator('#settings')).toHaveText('기록 설정');
    await page.locator('#settings').click();
    await expect(page.locator('#settings-title')).toHaveText('기록 설정');
    await expect(page.locator('#phone-settings')).toBeVisible();
    await expect(page.locator('#toggle')).toHaveText('기록 끄기');
    await expect(page.locator('#key-note')).toHaveText('네이버 클라우드 Maps의 Web Dynamic Map과 Reverse Geocoding 설정이 필요합니다.');
  });
});

test.describe('tabs', () => {
  test('each tab shows its panes; the excel tab widens the table to the full width', async ({ page }) => {
    await page.goto('/');
    const [mapPane, tablePane, settingsPane] = ['#map-pane', '#table-pane', '#settings-pane'].map((s) => page.locator(s));
    await expect(mapPane).toBeVisible();
    await expect(settingsPane).toBeHidden();
    const mapBox = await box(mapPane);
    const tableBox = await box(tablePane);
    expect(Math.abs(mapBox.y - tableBox.y)).toBeLessThan(1);            // side by side
    expect(Math.abs(mapBox.width - tableBox.width)).toBeLessThan(1);    // equal columns

    await page.locator('#excel').click();
    await expect(mapPane).toBeHidden();
    expect(await pressed(page.locator('#route, #excel, #settings'))).toEqual([false, true, false]);
    const wide = await box(tablePane);
    const layout = await box(page.locator('#layout'));
    expect(Math.abs(wide.width - layout.width)).toBeLessThan(1);

    await page.locator('#settings').click();
    await expect(page.locator('#layout')).toBeHidden();
    await expect(settingsPane).toBeVisible();

    await page.locator('#route').click();
    await expect(settingsPane).toBeHidden();
    expect(await box(tablePane)).toEqual(tableBox);                     // the two-column grid is back
  });

  test('the style sheet shows what the state attributes say', async ({ page, phone }) => {
    await phone.open({ days: { [TODAY]: pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.5, 127.1]]) } });
    await page.locator('#date').fill(TODAY);
    const background = (locator) => locator.evaluate((e) => getComputedStyle(e).backgroundColor);
    await expect(page.locator('#rows tr')).toHaveCount(2);
    expect(await background(page.locator('#route'))).toBe('rgb(39, 105, 78)');
    expect(await background(page.locator('#excel'))).toBe('rgb(255, 255, 255)');
    expect(await background(page.locator('#rows tr').nth(0).locator('td').nth(1))).toBe('rgb(212, 235, 220)');
    expect(await background(page.locator('#rows tr').nth(1).locator('td').nth(1))).toBe('rgba(0, 0, 0, 0)');
  });

  for (const [width, columns] of [[850, 2], [849, 1]]) {
    test(`${columns} column(s) at ${width} px`, async ({ page }) => {
      await page.setViewportSize({ width, height: 900 });
      await page.goto('/');
      const mapBox = await box(page.locator('#map-pane'));
      const tableBox = await box(page.locator('#table-pane'));
      if (columns === 2) expect(Math.abs(mapBox.y - tableBox.y)).toBeLessThan(1);
      else expect(tableBox.y).toBeGreaterThan(mapBox.y + mapBox.height);
    });
  }

  test('a narrow screen keeps the whole page within its width', async ({ page }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto('/');
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390);
    expect((await box(page.locator('#map'))).height).toBe(320);
  });
});

test.describe('start-up', () => {
  // 10:00 in Los Angeles on 15 March is already 16 March in Seoul.
  test.use({ timezoneId: 'America/Los_Angeles' });

  test('the date field starts at today in Seoul, not in the computer\'s zone', async ({ page }) => {
    await page.clock.setFixedTime(new Date('2024-03-15T10:00:00-07:00'));
    await page.goto('/');
    await expect(page.locator('#date')).toHaveValue('2024-03-16');
  });

  const hours = [
    ['from the host', { start: '07:30', end: '21:15' }, '07:30', '21:15'],
    ['defaults when missing', {}, '00:00', '23:59'],
    ['defaults when empty', { start: '', end: '' }, '00:00', '23:59'],
  ];
  for (const [name, options, start, end] of hours) {
    test(`hours ${name}`, async ({ page, phone }) => {
      await phone.open({ options });
      await expect(page.locator('#start')).toHaveValue(start);
      await expect(page.locator('#end')).toHaveValue(end);
    });
  }

  for (const [name, state] of [
    ['throws', { fail: { options: '브리지 오류' } }],
    ['answers text that is not JSON', { options: 'not json' }],
  ]) {
    test(`a bridge whose options() ${name} still brings the page up`, async ({ page, phone }) => {
      await phone.open(state);
      await expect(page.locator('#start')).toHaveValue('00:00');
      await expect(page.locator('#end')).toHaveValue('23:59');
      await expect(page.locator('#transfer')).toHaveText('PC로 내보내기');
      await expect(page.locator('#status')).toHaveText(/^기록 조회 실패 · ./);
    });
  }

  test('the transfer button opens the file chooser in browser mode', async ({ page }) => {
    await page.goto('/');
    const chooser = page.waitForEvent('filechooser');
    await page.locator('#transfer').click();
    expect((await chooser).isMultiple()).toBe(false);
  });

  test('the page asks nothing of other hosts without a map key', async ({ page }) => {
    const foreign = [];
    page.on('request', (request) => {
      if (!request.url().startsWith('http://localhost:8765/')) foreign.push(request.url());
    });
    await page.goto('/');
    await expect(page.locator('#map-note')).toHaveText(NOTE_OFFLINE);
    expect(foreign).toEqual([]);
  });
});
