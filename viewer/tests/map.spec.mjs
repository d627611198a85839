// The map service view against a fake of the provider's script: the script
// address, polylines, the marker, fitting, picking, map types, and the fallback
// to the schematic when the key is refused or the script cannot be reached.
import { test, expect, pointsOn, TODAY, pauseClock, poll } from './support/fixtures.mjs';
import { naverFake, pixel } from '../../toolkit/naver-fake.mjs';
import { NO_RECORDS, NOTE_OFFLINE, NOTE_FAILED, countLine, KEY_PROMPT } from '../../toolkit/page-texts.mjs';
import {
  openWithStored, showDate, selectedRows, expectSelected, timeButton, pressed, expectSchematic,
} from './support/view.mjs';


// Three segments: three points, a lone point after a 18-minute pause, then two points.
const DAY = pointsOn(TODAY, [['09:00:00', 37.5, 127.0], ['09:01:00', 37.51, 127.01], ['09:02:00', 37.52, 127.02],
  ['09:20:00', 37.6, 127.1], ['09:40:00', 37.7, 127.2], ['09:45:00', 37.71, 127.21]]);
const at = (p) => [p.lat, p.lon];

async function openMap(page, phone, { points = DAY, key = 'test-key', days = {}, ...serve } = {}) {
  const naver = await naverFake(page, serve);
  await phone.openDay(points, { options: { key, enabled: true }, days });
  return naver;
}

async function mapReady(page, naver) {
  await expect.poll(() => naver.loaded(), { message: 'the map provider\'s script loaded' }).toBe(true);
  await expect(page.locator('#map-note')).toHaveText('');
}

test('the script address carries the key as an encoded query component', async ({ page, phone }) => {
  const key = 'a b&c=d/é+?#';
  const naver = await openMap(page, phone, { key });
  await mapReady(page, naver);
  expect(naver.requests).toHaveLength(1);
  const url = new URL(naver.requests[0]);
  expect([url.protocol, url.host, url.pathname]).toEqual(['https:', 'oapi.map.naver.com', '/openapi/v3/maps.js']);
  expect([...url.searchParams.keys()]).toEqual(['ncpKeyId']);
  expect(url.searchParams.get('ncpKeyId')).toBe(key);
  expect(url.hash).toBe('');
});

const withoutKey = [
  { name: 'browser mode without a stored key', open: async (page) => {
    await pauseClock(page);
    await openWithStored(page, [{ date: TODAY, points: DAY }]);
  } },
  { name: 'phone mode without a key', open: (page, phone) => phone.openDay(DAY, { options: {} }) },
  { name: 'phone mode with an empty key', open: (page, phone) => phone.openDay(DAY, { options: { key: '' } }) },
];
for (const { name, open } of withoutKey) {
  test(`${name} requests nothing from any other host and draws the day's schematic`, async ({ page, phone }) => {
    const naver = await naverFake(page);
    await open(page, phone);
    await expect(page.locator('#count')).toHaveText(countLine(TODAY, DAY.length));
    await expect(page.locator('#map-note')).toHaveText(NOTE_OFFLINE);
    await expectSchematic(page);
    expect(naver.requests).toEqual([]);
  });
}

test('each segment of two or more points is one polyline; a day without points clears the map', async ({ page, phone }) => {
  const naver = await openMap(page, phone, { days: { '2024-03-01': [] } });
  await mapReady(page, naver);
  const live = await naver.live();
  const style = { strokeColor: '#10a06c', strokeWeight: 5 };
  expect(live.paths).toEqual([{ path: DAY.slice(0, 3).map(at), ...style }, { path: DAY.slice(4).map(at), ...style }]);
  expect(live.markers).toEqual([at(DAY[0])]);
  expect(await naver.calls('Map')).toEqual([['Map', { id: 'map', center: [36.29, 128.28], zoom: 12 }]]);

  const before = (await naver.calls()).length;
  await showDate(page, '2024-03-01');
  await expect(page.locator('#count')).toHaveText(NO_RECORDS);
  expect(await naver.live()).toEqual({ paths: [], markers: [] });
  const after = (await naver.calls()).slice(before).map((c) => c[0]);
  expect(after.filter((n) => ['fitBounds', 'setCenter', 'setZoom', 'panTo', 'Map'].includes(n))).toEqual([]);
});

test('points a poll adds extend the last line, or begin a new one after a pause, and no line is made again', async ({ page, phone }) => {
  const naver = await openMap(page, phone);
  await mapReady(page, naver);
  const style = { strokeColor: '#10a06c', strokeWeight: 5 };
  const mark = (await naver.calls()).length;
  // A point within the last run, then a lone one after a pause, then one joining it.
  const later = [['09:46:00', 37.72, 127.22], ['10:00:00', 37.8, 127.3], ['10:01:00', 37.81, 127.31]];
  let day = DAY;
  for (const [k, row] of later.entries()) {
    day = [...day, ...pointsOn(TODAY, [row])];
    await phone.set({ days: { [TODAY]: day } });
    await poll(page);
    await expect(page.locator('#rows tr')).toHaveCount(DAY.length + k + 1);
  }
  expect((await naver.live()).paths).toEqual([DAY.slice(0, 3), [...DAY.slice(4), day[6]], day.slice(7)]
    .map((run) => ({ path: run.map(at), ...style })));
  const lineCalls = (await naver.calls()).slice(mark).map((c) => c[0]).filter((n) => n.startsWith('Polyline'));
  expect(lineCalls).toEqual(['Polyline.push', 'Polyline']);
});

test('the marker follows the selection, and only the table pans the map, also from the spreadsheet tab', async ({ page, phone }) => {
  const naver = await openMap(page, phone);
  await mapReady(page, naver);
  await timeButton(page, 2).click();
  await expectSelected(page, 2);
  expect((await naver.live()).markers).toEqual([at(DAY[2])]);
  expect(await naver.calls('panTo')).toEqual([['panTo', at(DAY[2])]]);

  await naver.clickMarker();
  const { x, y } = pixel(DAY[4]);
  await naver.clickMap(x + 3, y);
  await expectSelected(page, 4);
  expect((await naver.live()).markers).toEqual([at(DAY[4])]);
  expect(await naver.calls('panTo')).toHaveLength(1);

  await page.locator('#excel').click();
  await timeButton(page, 5).click();
  await expect(page.locator('#map-pane')).toBeVisible();
  await expectSelected(page, 5);
  expect((await naver.calls('panTo')).at(-1)).toEqual(['panTo', at(DAY[5])]);
  expect((await naver.live()).markers).toEqual([at(DAY[5])]);
});

test('a click selects the nearest point within 21 pixels, not 22, the earlier one on a tie', async ({ page, phone }) => {
  // 40 pixels apart on one latitude of the fake projection.
  const two = [{ ms: DAY[0].ms, lat: 37.5, lon: 127, region: 'A', road: '', lot: '' },
    { ms: DAY[1].ms, lat: 37.5, lon: 127 + 40 / 1024, region: 'B', road: '', lot: '' }];
  const naver = await openMap(page, phone, { points: two });
  await mapReady(page, naver);
  const [a, b] = two.map(pixel);
  const clicks = [
    { x: b.x + 21, y: b.y, selected: 1 },
    { x: a.x - 22, y: a.y, selected: 1 },
    { x: a.x, y: a.y + 22, selected: 1 },
    { x: a.x + 20, y: a.y, selected: 0 },
    { x: b.x + 21, y: b.y, selected: 1 },
    { x: a.x, y: a.y - 21, selected: 0 },
  ];
  for (const click of clicks) {
    await naver.clickMap(click.x, click.y);
    await expect.poll(() => selectedRows(page), `click at ${click.x - a.x},${click.y - a.y}`).toEqual([click.selected]);
    expect((await naver.live()).markers).toEqual([at(two[click.selected])]);
  }
  expect(await naver.calls('panTo')).toEqual([]);
});

test('the view is fitted once for each date and point count', async ({ page, phone }) => {
  const one = pointsOn('2024-03-08', [['12:00:00', 35.1, 129.0]]);
  const naver = await openMap(page, phone, { days: { '2024-03-08': one } });
  await mapReady(page, naver);
  const margin = { top: 32, right: 32, bottom: 32, left: 32 };
  expect(await naver.calls('fitBounds')).toEqual([['fitBounds', DAY.map(at), margin, 17]]);

  await timeButton(page, 3).click();
  await poll(page);
  expect(await naver.calls('fitBounds')).toHaveLength(1);

  const grown = [...DAY, ...pointsOn(TODAY, [['09:46:00', 37.72, 127.22]])];
  await phone.set({ days: { [TODAY]: grown, '2024-03-08': one } });
  await poll(page);
  await expect(page.locator('#rows tr')).toHaveCount(7);
  expect((await naver.calls('fitBounds')).map((c) => c[1])).toEqual([DAY.map(at), grown.map(at)]);

  // Elsewhere than the route tab nothing is fitted; returning resizes the map, then fits.
  const longer = [...grown, ...pointsOn(TODAY, [['09:47:00', 37.73, 127.23]])];
  await page.locator('#excel').click();
  await phone.set({ days: { [TODAY]: longer, '2024-03-08': one } });
  await poll(page);
  await expect(page.locator('#rows tr')).toHaveCount(8);
  expect(await naver.calls('fitBounds')).toHaveLength(2);
  const mark = (await naver.calls()).length;
  await page.locator('#route').click();
  await expect.poll(async () => (await naver.calls()).slice(mark).map((c) => c[0]).filter((n) => ['trigger', 'fitBounds'].includes(n)))
    .toEqual(['trigger', 'fitBounds']);
  expect((await naver.calls('trigger')).at(-1)).toEqual(['trigger', 'map', 'resize']);

  await showDate(page, '2024-03-08');
  await expect(page.locator('#rows tr')).toHaveCount(1);
  expect(await naver.calls('setCenter')).toEqual([['setCenter', at(one[0])]]);
  expect(await naver.calls('setZoom')).toEqual([['setZoom', 16]]);
  expect(await naver.calls('fitBounds')).toHaveLength(3);
});

test('the map-type buttons switch the type now and for a map made later', async ({ page, phone }) => {
  // The user picks the terrain map while the provider's script is still on its way.
  await page.addInitScript(() => document.addEventListener('DOMContentLoaded',
    () => document.querySelector('#modes button[data-type="TERRAIN"]').click()));
  const naver = await openMap(page, phone, { hold: page.waitForEvent('domcontentloaded') });
  const active = () => pressed(page.getByRole('group', { name: '지도 종류' }).getByRole('button'));
  await mapReady(page, naver);
  expect(await active()).toEqual([false, false, true]);
  expect((await naver.calls('setMapTypeId')).map((c) => c[1])).toEqual(['terrain']);

  await page.getByRole('button', { name: '위성지도' }).click();
  expect((await naver.calls('setMapTypeId')).at(-1)).toEqual(['setMapTypeId', 'satellite']);
  await page.locator('#modes').dispatchEvent('click');
  expect(await active()).toEqual([false, true, false]);
  expect((await naver.calls('setMapTypeId')).at(-1)).toEqual(['setMapTypeId', 'satellite']);
});

test('a refused key clears the map at once and leaves the schematic for good', async ({ page, phone }) => {
  const naver = await openMap(page, phone, { days: { '2024-03-01': [] } });
  await mapReady(page, naver);
  await page.locator('#excel').click();
  await naver.refuse();
  await expect(page.locator('#map')).toBeEmpty();
  await page.locator('#route').click();
  await expectSchematic(page);
  await expect(page.locator('#map-note')).toHaveText(NOTE_FAILED);

  const drawn = (await naver.calls()).length;
  await timeButton(page, 2).click();
  await expectSelected(page, 2);
  await showDate(page, '2024-03-01');
  await expect(page.locator('#map')).toHaveText(NO_RECORDS);
  await expect(page.locator('#map-note')).toHaveText(NOTE_FAILED);
  expect((await naver.calls()).slice(drawn)).toEqual([]);
});

test('an unreachable script falls back to the schematic with the failure note', async ({ page, phone }) => {
  const naver = await openMap(page, phone, { answer: 'unreachable' });
  await expect(page.locator('#map-note')).toHaveText(NOTE_FAILED);
  await expectSchematic(page);
  expect(naver.requests).toHaveLength(1);
});

test.describe('the key prompt in browser mode', () => {
  test.beforeEach(async ({ page }) => {
    await naverFake(page);
    await page.goto('/');
    await page.evaluate(() => localStorage.setItem('wayloom-map-key', 'old key'));
    await page.reload();
    await page.locator('#settings').click();
  });

  async function answerPrompt(page, reply) {
    const asked = new Promise((done) => page.once('dialog', async (dialog) => {
      done({ message: dialog.message(), value: dialog.defaultValue(), type: dialog.type() });
      await (reply === null ? dialog.dismiss() : dialog.accept(reply));
    }));
    await page.evaluate(() => { window.__samePage = true; });
    const reloaded = reply === null ? null : page.waitForEvent('load');
    await page.locator('#configure').click();
    expect(await asked).toEqual({ message: KEY_PROMPT, value: 'old key', type: 'prompt' });
    await reloaded;
  }

  for (const [reply, stored, script] of [['  new key  ', 'new key', 'new key'], ['   ', '', null]]) {
    test(`answering ${JSON.stringify(reply)} stores ${JSON.stringify(stored)} and reloads`, async ({ page }) => {
      const requests = [];
      page.on('request', (r) => { if (r.url().startsWith('https://')) requests.push(r.url()); });
      await answerPrompt(page, reply);
      expect(await page.evaluate(() => [localStorage.getItem('wayloom-map-key'), window.__samePage ?? false]))
        .toEqual([stored, false]);
      await expect(page.locator('#count')).not.toBeEmpty();
      expect(requests.map((u) => new URL(u).searchParams.get('ncpKeyId'))).toEqual(script ? [script] : []);
    });
  }

  test('cancelling the prompt changes nothing', async ({ page }) => {
    await answerPrompt(page, null);
    expect(await page.evaluate(() => [localStorage.getItem('wayloom-map-key'), window.__samePage])).toEqual(['old key', true]);
  });
});
