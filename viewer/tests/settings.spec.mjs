// Phone-mode controls: recording hours, the recording switch and the export
// dialog, each checked against the calls the fake bridge records.
import { test, expect, pointsOn, TODAY, poll } from './support/fixtures.mjs';
import { showDate } from './support/view.mjs';
import { SAME_DAY, LAST_BEFORE_FIRST, hoursApplied, RECORDING, TABS, CALL_FAILED } from '../../toolkit/page-texts.mjs';


async function openPhone(page, phone, state = {}) {
  // Every field message the browser reports, with the field it was reported on.
  await page.addInitScript(() => {
    window.__invalid = [];
    document.addEventListener('invalid', (e) => window.__invalid.push([e.target.id, e.target.validationMessage]), true);
  });
  await phone.openDay(pointsOn(TODAY, [['09:00:00', 37.5, 127.0]]), state);
}

test('the hours start from the host\'s options and keep what the user typed across polls', async ({ page, phone }) => {
  await openPhone(page, phone, { options: { start: '07:30', end: '20:15' } });
  await page.locator('#settings').click();
  await expect(page.locator('#settings-title')).toHaveText(TABS.phone[2]);
  await expect(page.locator('#start')).toHaveValue('07:30');
  await expect(page.locator('#end')).toHaveValue('20:15');
  await page.locator('#start').fill('06:00');
  await phone.set({ options: { start: '01:00', end: '02:00' } });
  await poll(page);
  await expect(page.locator('#start')).toHaveValue('06:00');
  await expect(page.locator('#end')).toHaveValue('20:15');
});

const hours = [
  { start: '09:00', end: '09:00', calls: [['settings', '09:00', '09:00']], status: hoursApplied('09:00', '09:00') },
  { start: '22:00', end: '06:00', calls: [], status: SAME_DAY },
];
for (const { start, end, calls, status } of hours) {
  test(`hours ${start} to ${end} show ${JSON.stringify(status)}`, async ({ page, phone }) => {
    await openPhone(page, phone);
    await page.locator('#settings').click();
    await page.evaluate(() => { window.__samePage = true; });
    await page.locator('#start').fill(start);
    await page.locator('#end').fill(end);
    await page.getByRole('button', { name: '시간 적용' }).click();
    await expect.poll(() => phone.actions()).toEqual(calls);
    await expect(page.locator('#status')).toHaveText(status);
    expect(await page.evaluate(() => window.__samePage)).toBe(true);
  });
}

// Each call the phone refuses (it throws) is said in the status line behind what failed, and
// the page stays as it was: the hours as typed, the switch's label, the export dialog closed.
const refusals = [
  { call: 'settings', act: async (page) => {
    await page.locator('#settings').click();
    await page.locator('#start').fill('08:00');
    await page.locator('#end').fill('18:00');
    await page.getByRole('button', { name: '시간 적용' }).click();
  } },
  { call: 'enabled', act: async (page) => {
    await page.locator('#settings').click();
    await page.locator('#toggle').click();
  } },
  { call: 'export', act: async (page) => {
    await page.getByRole('button', { name: 'PC로 내보내기' }).click();
    await page.getByRole('button', { name: 'ZIP 저장' }).click();
  } },
];
for (const { call, act } of refusals) {
  test(`a refused ${call} call says so and changes nothing else`, async ({ page, phone }) => {
    await openPhone(page, phone, { fail: { [call]: '거부됨' } });
    await act(page);
    await expect(page.locator('#status')).toHaveText(CALL_FAILED[call] + '거부됨');
    expect((await phone.actions()).map(([name]) => name)).toEqual([call]);
    await expect(page.locator('#range')).toBeHidden();
    await expect(page.locator('#toggle')).toHaveText(RECORDING.off);
    if (call === 'settings') {
      await expect(page.locator('#start')).toHaveValue('08:00');
      await expect(page.locator('#end')).toHaveValue('18:00');
    }
  });
}

test('the switch asks for the opposite state; its label follows the host at the next poll', async ({ page, phone }) => {
  await openPhone(page, phone, { options: { enabled: false } });
  await page.locator('#settings').click();
  const toggle = page.locator('#toggle');
  await expect(toggle).toHaveText(RECORDING.off);
  await toggle.click();
  await toggle.click();
  expect(await phone.actions()).toEqual([['enabled', true], ['enabled', true]]);
  await expect(toggle).toHaveText(RECORDING.off);

  await phone.set({ options: { enabled: true } });
  await poll(page);
  await expect(toggle).toHaveText(RECORDING.on);
  await toggle.click();
  expect((await phone.actions()).at(-1)).toEqual(['enabled', false]);
});

test('the map connection button hands over to the host', async ({ page, phone }) => {
  await openPhone(page, phone);
  page.on('dialog', (d) => { throw new Error(`unexpected ${d.type()}: ${d.message()}`); });
  await page.locator('#settings').click();
  await page.getByRole('button', { name: '네이버 지도 연결' }).click();
  await expect.poll(() => phone.actions()).toEqual([['configure']]);
});

test.describe('the export dialog', () => {
  test.beforeEach(async ({ page, phone }) => {
    await openPhone(page, phone);
    await page.getByRole('button', { name: 'PC로 내보내기' }).click();
    await expect(page.locator('#range')).toBeVisible();
    await expect(page.locator('#first')).toHaveValue(TODAY);
    await expect(page.locator('#last')).toHaveValue(TODAY);
  });

  test('the same date in both fields is exported', async ({ page, phone }) => {
    await page.getByRole('button', { name: 'ZIP 저장' }).click();
    await expect(page.locator('#range')).toBeHidden();
    expect(await phone.actions()).toEqual([['export', TODAY, TODAY]]);
  });

  const lastMessage = (page) => page.locator('#last').evaluate((field) => field.validationMessage);

  for (const [edited, value, range] of [['last', '2024-03-12', ['2024-03-10', '2024-03-12']], ['first', '2024-03-01', ['2024-03-01', TODAY]]]) {
    test(`a last date before the first keeps its message on the last date until the ${edited} date is edited`, async ({ page, phone }) => {
      await page.locator('#first').fill('2024-03-10');
      await page.getByRole('button', { name: 'ZIP 저장' }).click();
      await expect.poll(() => page.evaluate(() => window.__invalid)).toEqual([['last', LAST_BEFORE_FIRST]]);
      await expect(page.locator('#range')).toBeVisible();
      expect(await lastMessage(page)).toBe(LAST_BEFORE_FIRST);

      await page.locator(`#${edited}`).fill(value);
      expect(await lastMessage(page)).toBe('');
      expect(await phone.actions()).toEqual([]);
      await page.getByRole('button', { name: 'ZIP 저장' }).click();
      await expect(page.locator('#range')).toBeHidden();
      expect(await phone.actions()).toEqual([['export', ...range]]);
    });
  }

  test('closing the dialog drops the message', async ({ page, phone }) => {
    await page.locator('#first').fill('2024-03-10');
    await page.getByRole('button', { name: 'ZIP 저장' }).click();
    await expect.poll(() => lastMessage(page)).toBe(LAST_BEFORE_FIRST);
    await page.getByRole('button', { name: '취소' }).click();
    await expect(page.locator('#range')).toBeHidden();
    // The dialog's close event, which drops the message, comes in a task after it is hidden.
    await expect.poll(() => lastMessage(page)).toBe('');
    expect(await phone.actions()).toEqual([]);
  });

  const cancels = [
    { name: 'cancel with empty fields', act: async (page) => {
      await page.locator('#first').fill('');
      await page.locator('#last').fill('');
      await page.getByRole('button', { name: '취소' }).click();
    } },
    { name: 'Enter in a date field', act: (page) => page.locator('#last').press('Enter') },
  ];
  for (const { name, act } of cancels) {
    test(`${name} closes the dialog without a call`, async ({ page, phone }) => {
      await act(page);
      await expect(page.locator('#range')).toBeHidden();
      expect(await phone.actions()).toEqual([]);
      expect(await page.evaluate(() => window.__invalid)).toEqual([]);
    });
  }

  test('reopening after a date change starts from the new date', async ({ page }) => {
    await page.getByRole('button', { name: '취소' }).click();
    await showDate(page, '2024-02-29');
    await page.getByRole('button', { name: 'PC로 내보내기' }).click();
    await expect(page.locator('#first')).toHaveValue('2024-02-29');
    await expect(page.locator('#last')).toHaveValue('2024-02-29');
  });
});
