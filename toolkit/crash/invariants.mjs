// What must hold of the store after any kill and reopening: checked on its records (states read
// by storeState) and through the page as its owner uses it. Each check answers the faults it
// found, as sentences; none is a pass.
import { countLine, storedSpan, NOTHING_STORED, SOURCES, daysAndKilometres } from '../page-texts.mjs';
import { random } from '../days.mjs';
import { wait } from '../eventually.mjs';

// How a date stands in a state: the record listed under it (its fingerprint) and the records its
// bin entries hold, in order; the moment of a deletion does not matter, only what was deleted.
function formOf(state, date) {
  const day = state.days[date];
  const listed = day && !day.hidden ? day.print : null;
  const binned = state.bin.filter((entry) => entry.date === date)
    .map((entry) => entry.print ?? (state.hidden[date] === entry.binned ? day?.print : 'lost')).sort();
  return JSON.stringify({ listed, binned });
}

const datesOf = (...states) => [...new Set(states.flatMap((s) => [...Object.keys(s.days), ...s.bin.map((e) => e.date)]))].sort();
export const listedDates = (state) => Object.keys(state.days).filter((date) => !state.days[date].hidden).sort();

// Every date as before the operation or as the operation leaves it, never a mixture or missing.
export function daysAsBeforeOrAfter(now, before, after) {
  const wrong = datesOf(now, before, after).filter((date) => ![formOf(before, date), formOf(after, date)].includes(formOf(now, date)));
  if (!wrong.length) return [];
  const [date] = wrong;
  return [`${wrong.length} dates are neither as before nor as after the operation, ${date} first: ${formOf(now, date)} `
    + `(before ${formOf(before, date)}, after ${formOf(after, date)})`];
}

// Whether a state is the operation's own end, date by date.
export const sameDays = (a, b) => datesOf(a, b).every((date) => formOf(a, date) === formOf(b, date));

// Ids of places that no digest (of a listed day or in the bin) names.
function strayPlaces(state) {
  const named = new Set([...Object.values(state.digests), ...state.bin.map((e) => e.digest).filter(Boolean)].flatMap((d) => d.ids));
  return Object.keys(state.places).filter((id) => !named.has(Number(id))).map((id) => state.places[id]);
}

// Digests, outlines and places belong to listed days or to the bin; the bin's days are not listed
// and each can come back; nothing an import staged is left over.
export function storeHoldsTogether(now, before, after) {
  const faults = [];
  const listed = new Set(listedDates(now));
  for (const [date, digest] of Object.entries(now.digests)) {
    const day = now.days[date];
    if (!listed.has(date)) faults.push(`the digest of ${date} has no listed day`);
    else if (digest.count !== day.count || digest.first !== day.first || digest.last !== day.last) faults.push(`the digest of ${date} is another day's`);
  }
  const bare = [...listed].filter((date) => !now.digests[date]);
  if (bare.length) faults.push(`${bare.length} listed days have no digest (no search finds them), ${bare[0]} first`);
  for (const date of now.outlines) if (!listed.has(date)) faults.push(`the outline of ${date} has no listed day`);
  for (const digest of [...Object.values(now.digests), ...now.bin.map((e) => e.digest).filter(Boolean)]) {
    const missing = digest.ids.filter((id) => !(id in now.places));
    if (missing.length) faults.push(`a digest names places the store lacks: ${missing.slice(0, 3)}`);
  }
  for (const entry of now.bin) {
    if (!entry.print && now.hidden[entry.date] !== entry.binned) faults.push(`the bin's ${entry.date} cannot come back: its day is gone`);
  }
  for (const [date, binned] of Object.entries(now.hidden)) {
    if (!now.bin.some((e) => e.date === date && e.binned === binned)) faults.push(`${date} is hidden but not in the bin`);
  }
  faults.push(...spotsHoldTogether(now));
  const known = new Set([...strayPlaces(before), ...strayPlaces(after)]);
  const stray = strayPlaces(now).filter((key) => !known.has(key));
  if (stray.length) faults.push(`${stray.length} places belong to no day: ${stray.slice(0, 2).join(', ')}`);
  if (now.staged) faults.push(`${now.staged} staged parts were left behind`);
  return faults;
}

// The cells of spots belong to records among the days (listed or hidden), and each such record's
// are there, in the part the store names for its date.
function spotsHoldTogether(now) {
  const faults = [];
  const held = new Set(now.spots.flatMap(({ part, dates }) => dates.map((date) => date + ' ' + part)));
  for (const [date, part] of Object.entries(now.spotted)) {
    if (!now.days[date]) faults.push(`the cells of ${date} have no record among the days`);
    if (!held.has(date + ' ' + part)) faults.push(`the cells of ${date} are missing from their part ${part}`);
  }
  return faults;
}

const kilometres = new Intl.NumberFormat('ko-KR', { minimumFractionDigits: 1, maximumFractionDigits: 1 });

// Through the page (by the elements' ids: a role is found by walking the whole page, which
// takes seconds beside a table of 10,000 rows): the stored span, a few listed days shown and found by one of their addresses
// (and no search finds an unlisted day), and the year view's totals against the listed days'.
export async function pageAgrees(page, now, seed) {
  const faults = [];
  const listed = listedDates(now);
  await page.locator('#settings').click();
  const span = listed.length ? storedSpan(listed.length, listed[0], listed.at(-1)) : NOTHING_STORED;
  const shownSpan = page.locator('#archive-days');
  if (!(await shows(shownSpan, span))) faults.push(`the settings say "${await shownSpan.textContent()}", the store holds "${span}"`);
  await page.locator('#route').click();
  const rand = random(seed);
  const sample = [...new Set(Array.from({ length: Math.min(3, listed.length) }, () => listed[Math.floor(rand() * listed.length)]))];
  for (const date of sample) faults.push(...await dayShownAndFound(page, date, now.days[date], new Set(listed)));
  if (listed.length) faults.push(...await yearAgrees(page, now, listed));
  return faults;
}

async function dayShownAndFound(page, date, day, listed) {
  const faults = [];
  await page.locator('#date').fill(date);
  const sources = day.sources ? day.sources.map((s) => SOURCES[s]).join('') : '';
  const count = countLine(date, day.count) + sources;
  if (!(await shows(page.locator('#count'), count))) faults.push(`${date} is listed but shows "${await page.locator('#count').textContent()}", not "${count}"`);
  if (!day.address) return faults;
  const box = page.locator('#query');
  await box.fill(day.address);
  const results = page.locator('#result-days button');
  const mine = results.filter({ hasText: new RegExp(`^${date} `) });
  const more = page.locator('#more-results');
  // The results come fifty at a time: further ones shown until the day's is, or there are no more.
  const until = Date.now() + 15_000;
  while (!(await mine.count()) && Date.now() < until) {
    if (await more.isVisible()) await more.click();
    else await wait(100);
  }
  if (!(await mine.count())) faults.push(`a search for "${day.address}" does not find ${date}`);
  for (const text of await results.allTextContents()) {
    if (!listed.has(text.slice(0, 10))) faults.push(`a search for "${day.address}" finds ${text.slice(0, 10)}, which is not listed`);
  }
  await box.fill('');
  return faults;
}

async function yearAgrees(page, now, listed) {
  await page.locator('#overview').click();
  const title = page.locator('#year-title');
  await title.filter({ hasText: /^\d{4}년$/ }).waitFor();
  const year = (await title.textContent()).slice(0, 4);
  const days = listed.filter((date) => date.startsWith(year + '-'));
  const metres = days.reduce((sum, date) => sum + now.digests[date].metres, 0);
  const totals = daysAndKilometres(days.length, kilometres.format(metres / 1000));
  const shown = page.locator('#year-totals');
  const agrees = await shows(shown, totals);
  const faults = agrees ? [] : [`the year view of ${year} says "${await shown.textContent()}", its days add up to "${totals}"`];
  await page.locator('#route').click();
  return faults;
}

// Whether an element comes to show a text (at its start) within a few seconds.
async function shows(locator, text) {
  try {
    await locator.filter({ hasText: text }).waitFor({ state: 'attached', timeout: 5_000 });
    return (await locator.textContent()).startsWith(text);
  } catch {
    return false;
  }
}
