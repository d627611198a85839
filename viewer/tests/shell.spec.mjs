// The page shell: host detection and labels, tabs and layout, start-up values.
import { test, expect, pointsOn, TODAY } from './support/fixtures.mjs';
import { pressed, timeButton } from './support/view.mjs';
import { TRANSFER, TABS, lookupFailed, beginning, RECORDING, KEY_NOTE } from '../../toolkit/page-texts.mjs';

const box = (locator) => locator.boundingBox();

// What each mode offers: its transfer button, its settings tab and title, and which settings show.
const modes = [
  { name: 'browser mode offers import and map settings only', open: (page) => page.goto('/'), transfer: TRANSFER.browser,
    settings: TABS.browser[3], phoneSettings: false, keyNote: KEY_NOTE.browser },
  { name: 'phone mode offers export and recording settings', open: (page, phone) => phone.open({ options: { enabled: true } }),
    transfer: TRANSFER.phone, settings: TABS.phone[2], phoneSettings: true,
    keyNote: KEY_NOTE.phone },
];
test.describe('host labels', () => {
  for (const { name, open, transfer, settings, phoneSettings, keyNote } of modes) {
    test(name, async ({ page, phone }) => {
      await open(page, phone);
      await expect(page.locator('#transfer')).toHaveText(transfer);
      await expect(page.locator('#settings')).toHaveText(settings);
      await page.locator('#settings').click();
      await expect(page.locator('#settings-title')).toHaveText(settings);
      await expect(page.locator('#phone-settings')).toBeVisible({ visible: phoneSettings });
      // Recording can be switched in phone mode; the map key is set in browser mode.
      if (phoneSettings) await expect(page.locator('#toggle')).toHaveText(RECORDING.on);
      else await expect(page.locator('#configure')).toBeVisible();
      await expect(page.locator('#key-note')).toHaveText(keyNote);
    });
  }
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

  // The colours are the style sheet's own; what is checked is that they follow the attributes.
  test('the style sheet shows what the state attributes say', async ({ page, phone }) => {
    await phone.openDay(pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.5, 127.1]]));
    const backgrounds = (selector) => page.locator(selector).evaluateAll((all) => all.map((e) => getComputedStyle(e).backgroundColor));
    const tabs = () => backgrounds('#route, #excel');
    const cells = () => backgrounds('#rows tr td:nth-child(2)');
    const [pressedTab, plainTab] = await tabs();
    const [selectedCell, plainCell] = await cells();
    expect(pressedTab, 'a pressed tab against one that is not').not.toBe(plainTab);
    expect(selectedCell, 'the selected row against another').not.toBe(plainCell);
    // The look moves with the attributes: another tab pressed, another row selected.
    await page.locator('#excel').click();
    await expect.poll(tabs).toEqual([plainTab, pressedTab]);
    await page.locator('#route').click();
    await timeButton(page, 1).click();
    await expect.poll(cells).toEqual([plainCell, selectedCell]);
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
      await expect(page.locator('#transfer')).toHaveText(TRANSFER.phone);
      await expect(page.locator('#status')).toHaveText(beginning(lookupFailed('')));
    });
  }

  test('the transfer button opens the file chooser in browser mode', async ({ page }) => {
    await page.goto('/');
    const chooser = page.waitForEvent('filechooser');
    await page.locator('#transfer').click();
    expect((await chooser).isMultiple(), 'a chooser of several files at once').toBe(true);
  });
});
