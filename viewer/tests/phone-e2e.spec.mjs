// One phone-mode session end to end: a host that records a point every poll,
// while the user keeps a point selected, switches recording off and on, sets
// the hours and exports a range.
import { test, expect, pointsOn, TODAY, poll } from './support/fixtures.mjs';
import { tableText, expectSelected, timeButton } from './support/view.mjs';
import { countLine, hoursApplied, RECORDING } from '../../toolkit/page-texts.mjs';

// The host keeps recording: each look-up of today adds one point a minute after
// the last, and a switch of recording is reported by its next options().
function liveHost(today) {
  const app = window.WayloomApp;
  const { state } = window.__phone;
  const records = app.records;
  app.records = (date) => {
    const day = state.days[date];
    if (date === today && state.options.enabled) {
      const last = day[day.length - 1];
      day.push({ ...last, ms: last.ms + 60000, region: `새 지역 ${day.length + 1}` });
    }
    return records(date);
  };
  const enabled = app.enabled;
  app.enabled = (on) => {
    enabled(on);
    state.options = { ...state.options, enabled: on };
  };
}

test('a recording day grows under a kept selection while the user drives every control', async ({ page, phone }) => {
  await phone.openDay(pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.51, 127.01], ['09:02:00', 37.52, 127.0]]),
    { options: { enabled: true, start: '07:00', end: '22:00' } });
  await page.evaluate(liveHost, TODAY);
  await timeButton(page, 1).click();

  for (const count of [4, 5]) {
    await poll(page);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, count));
    await expectSelected(page, 1);
  }
  expect((await tableText(page)).at(-1)).toEqual(['09:04:00', '새 지역 5', '도로 3', '지번 3']);

  await page.locator('#settings').click();
  const toggle = page.locator('#toggle');
  await expect(toggle).toHaveText(RECORDING.on);
  await toggle.click();
  await poll(page);
  await expect(toggle).toHaveText(RECORDING.off);
  await toggle.click();
  await page.locator('#start').fill('08:00');
  await page.locator('#end').fill('20:00');
  await page.getByRole('button', { name: '시간 적용' }).click();
  await expect(page.locator('#status')).toHaveText(hoursApplied('08:00', '20:00'));
  await poll(page);
  await expect(toggle).toHaveText(RECORDING.on);

  await page.getByRole('button', { name: 'PC로 내보내기' }).click();
  await page.locator('#first').fill('2024-03-01');
  await page.getByRole('button', { name: 'ZIP 저장' }).click();
  await expect(page.locator('#range')).toBeHidden();

  expect(await phone.actions()).toEqual([
    ['enabled', false], ['enabled', true], ['settings', '08:00', '20:00'], ['export', '2024-03-01', TODAY]]);
  await page.locator('#route').click();
  // Off for one poll, on again for the next: six points in all.
  await expect(page.locator('#count')).toHaveText(countLine(TODAY, 6));
  await expectSelected(page, 1);
  expect((await tableText(page)).at(-1)[0]).toBe('09:05:00');
});
