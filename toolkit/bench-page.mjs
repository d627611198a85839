// What the benchmarks run inside the viewer page through page.evaluate, shared
// by all of them: the timing helpers, installed before the page script, and a
// date change timed as the user waits for it, the baseline most figures are
// set against.

// Installed before the page script: waiting for the next painted frame, and
// for a condition on the page, and the main thread's long stretches (50 ms or
// more), so each figure can name the longest one it took: long tasks, and long
// animation frames, which count a frame's rendering and its callbacks too
// (work done there is no long task). A message posted from inside a frame's
// animation callback is handled only after that frame's rendering.
export function installBench() {
  const tasks = [];
  for (const type of ['longtask', 'long-animation-frame']) {
    if (PerformanceObserver.supportedEntryTypes.includes(type)) {
      new PerformanceObserver((list) => tasks.push(...list.getEntries())).observe({ type });
    }
  }
  const afterRendering = (then) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = then;
    channel.port2.postMessage(0);
  };
  window.__bench = {
    nextPaint: () => new Promise((done) => requestAnimationFrame(() => afterRendering(() => done()))),
    // An action started as a frame begins, until that frame is painted: the work and the
    // rendering that shows it, without the wait for a frame to begin (up to 16 ms, as much as
    // a small action costs). For actions done within the frame's own callbacks, their
    // promises settled at once, as the phone's bridge answers at once: { t0, took }.
    framed: (action) => new Promise((done, fail) => requestAnimationFrame(() => {
      const t0 = performance.now();
      let finished = false;
      Promise.resolve(action()).then(() => { finished = true; }, fail);
      afterRendering(() => (finished ? done({ t0, took: performance.now() - t0 }) : fail(new Error('the action outlasted its frame'))));
    })),
    // The page's own queued work done: a new day leaves a notice per row to hand out.
    settled: () => new Promise((done) => requestIdleCallback(() => done(), { timeout: 3000 })),
    until: (test) => new Promise((done) => {
      if (test()) return done();
      const seen = new MutationObserver(() => {
        if (!test()) return;
        seen.disconnect();
        done();
      });
      seen.observe(document.body, { subtree: true, childList: true, characterData: true });
    }),
    // The longest task or frame that ended after t0 (the thread runs one at a time, so those
    // are the ones from t0 on, and the frame t0 was taken in), 0 when none took 50 ms; each is
    // reported after it ends, so a frame and a task later.
    longestSince: (t0) => new Promise((done) => requestAnimationFrame(() => setTimeout(() => {
      const after = tasks.filter((task) => task.startTime + task.duration > t0);
      done(Math.max(0, ...after.map((task) => task.duration)));
    }, 0))),
  };
}

// A change of the date field to `date`, as the user makes it, until that day is on screen.
// In browser mode the day comes from the database, some tasks later.
export async function timeDateChange(date) {
  const field = document.getElementById('date');
  const count = document.getElementById('count');
  const change = () => {
    field.value = date;
    field.dispatchEvent(new Event('change'));
  };
  await window.__bench.nextPaint();
  let t0 = performance.now();
  let took;
  if (window.WayloomApp) {
    ({ t0, took } = await window.__bench.framed(change));
  } else {
    change();
    await window.__bench.until(() => count.textContent.startsWith(date));
    await window.__bench.nextPaint();
    took = performance.now() - t0;
  }
  const longest = await window.__bench.longestSince(t0);
  await window.__bench.settled();
  return { took, longest, count: count.textContent };
}

// A user's action on the real page, timed from its event on the control `id`
// (the import's change on #zip, the backup's click on #backup) to the status
// line's final message, matched by the source of `done`; meanwhile the longest
// task the main thread ran is noted (the page cannot paint during one) and,
// unless `heap` is false, the JS heap is sampled. (The samples cost the page's
// thread a few per cent of its time: an action timed against a floor that is
// not sampled is not sampled either.) With `shown`, the id of an element the
// action shows and hides again (the import's "N / M MB" while the file is
// read), `phase` is the time until it is hidden.
export function armAction({ id, event, done, heap = true, shown = null }) {
  const status = document.getElementById('status');
  const final = new RegExp(done);
  window.__run = new Promise((resolve) => {
    let started = 0;
    let phase = null;
    if (shown) {
      const element = document.getElementById(shown);
      let seen = false;
      new MutationObserver((_, observer) => {
        seen ||= !element.hidden;
        if (!seen || !element.hidden) return;
        phase = performance.now() - started;
        observer.disconnect();
      }).observe(element, { attributes: true, attributeFilter: ['hidden'] });
    }
    let peak = heap ? performance.memory.usedJSHeapSize : null;
    let longest = 0;
    const tasks = new PerformanceObserver((list) => {
      for (const task of list.getEntries()) if (task.startTime >= started) longest = Math.max(longest, task.duration);
    });
    tasks.observe({ type: 'longtask' });
    const sample = () => { if (heap) peak = Math.max(peak, performance.memory.usedJSHeapSize); };
    const timer = heap ? setInterval(sample, 5) : null;
    // Capturing on the window runs before the page's own handler on the control.
    const begin = (e) => {
      if (e.target.id !== id) return;
      started = performance.now();
      window.removeEventListener(event, begin, true);
    };
    window.addEventListener(event, begin, true);
    new MutationObserver((_, observer) => {
      const text = status.textContent;
      if (!final.test(text)) return;
      const ms = performance.now() - started;
      sample();
      clearInterval(timer);
      observer.disconnect();
      // Long tasks are reported after they end: the last one, the refresh, a frame later.
      requestAnimationFrame(() => setTimeout(() => {
        for (const task of tasks.takeRecords()) if (task.startTime >= started) longest = Math.max(longest, task.duration);
        tasks.disconnect();
        resolve({ ms, text, peak, longest, phase });
      }, 50));
    }).observe(status, { childList: true, characterData: true, subtree: true });
  });
}

// Installed before the page script: every status text with the moment it
// appeared, and every long task, from the start (for timeIndexBuilt).
export function watchPage() {
  window.__watch = { statuses: [], tasks: [] };
  new PerformanceObserver((list) => window.__watch.tasks.push(...list.getEntries().map((t) => [t.startTime, t.duration])))
    .observe({ type: 'longtask', buffered: true });
  new MutationObserver(() => {
    const status = document.getElementById('status');
    const text = status && status.textContent;
    const seen = window.__watch.statuses;
    if (status && text !== seen.at(-1)?.[1]) seen.push([performance.now(), text]);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// How long building the index took: from its first status line to its last, with the longest
// task in between.
export async function timeIndexBuilt() {
  const { statuses, tasks } = window.__watch;
  await new Promise((done, fail) => {
    const check = () => {
      const last = statuses.at(-1)?.[1] ?? '';
      if (last === '검색 색인을 모두 만들었습니다.') done();
      else if (/실패|닫아 주세요|새로 고쳐/.test(last)) fail(new Error(`the index was not built: ${last}`));
      else setTimeout(check, 50);
    };
    check();
  });
  const start = statuses.find(([, t]) => t.startsWith('검색 색인을 만드는 중입니다'))[0];
  const end = statuses.find(([, t]) => t === '검색 색인을 모두 만들었습니다.')[0];
  const longest = Math.max(0, ...tasks.filter(([at]) => at >= start && at <= end).map(([, d]) => d));
  return { took: end - start, longest };
}

// Reading and parsing every stored day once, the way the index builder reads them (the page's
// own getDays, in batches), and nothing else.
export async function timeReadAll() {
  const dates = await getDates();
  const started = performance.now();
  let points = 0;
  for (let at = 0; at < dates.length; at += 32) {
    for (const day of await getDays(dates.slice(at, at + 32))) points += day.points.length;
  }
  return { took: performance.now() - started, days: dates.length, points };
}
