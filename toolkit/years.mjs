// Years of history written straight into the page's database, inside the
// page, so that hundreds of megabytes of days never cross the wire between a
// test tool and the browser. writeYears runs in the page (pass it to
// page.evaluate) at the viewer's address before the viewer opens, and writes
// the first version's store (toolkit/day-store.mjs V1): the viewer then makes
// every day's digest and outline itself when it opens, as it does for a store
// an older version left.
//
// A day is what a person's phone records on an ordinary day: the morning at
// home, the way to work and the day there, on some days a visit elsewhere, the
// evening back home, in recording sessions with pauses of more than six
// minutes between them; now and then a trip out of town. Addresses come from
// a seeded list of `places` distinct places with heavy repetition: home and
// work most days, a few hundred places now and then, and a long tail of places
// passed once. Everything is drawn from `seed`, so a run writes the same days.
//
//   await page.evaluate(writeYears, { first: '2015-01-01', days: 3650, points: 500, shape: V1 })
// answers { days, points, places } written, and where the most visited places are ({ home, work,
// often }: the place most often visited after those two); `shape` is the first version's, V1 of
// toolkit/day-store.mjs, handed in because nothing can be imported here.
export async function writeYears({ first, days, points = 500, places = 40000, seed = 7, type = '', shape }) {
  // mulberry32: small, fast and the same everywhere for the same seed.
  const random = (s) => {
    let a = s >>> 0;
    return () => {
      a = (a + 0x6d2b79f5) >>> 0;
      let t = Math.imul(a ^ (a >>> 15), 1 | a);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  };
  const rand = random(seed);
  const GU = ['종로구', '중구', '용산구', '성동구', '광진구', '동대문구', '중랑구', '성북구', '강북구', '도봉구', '노원구',
    '은평구', '서대문구', '마포구', '양천구', '강서구', '구로구', '금천구', '영등포구', '동작구', '관악구', '서초구',
    '강남구', '송파구', '강동구'];
  const ROADS = ['세종대로', '을지로', '퇴계로', '한강대로', '왕십리로', '천호대로', '도봉로', '통일로', '양화로', '국회대로',
    '시흥대로', '남부순환로', '테헤란로', '올림픽로', '강남대로', '동일로', '망우로', '성산로', '연세로', '뚝섬로'];
  const DONG = ['동', '1동', '2동', '3동', '본동'];
  // A place: its three addresses and where it lies, within Seoul (37.43–37.70 N, 126.80–127.18 E).
  const place = (k) => {
    const gu = GU[k % GU.length];
    const road = ROADS[Math.floor(k / GU.length) % ROADS.length];
    const dong = road.slice(0, 2) + DONG[k % DONG.length];
    const number = 1 + Math.floor(k / (GU.length * ROADS.length));
    return {
      region: `서울특별시 ${gu} ${dong}`, road: `서울특별시 ${gu} ${road} ${number}`,
      lot: `서울특별시 ${gu} ${dong} ${100 + (k * 7919) % 900}-${1 + (k % 37)}`,
      lat: 37.43 + 0.27 * rand(), lon: 126.8 + 0.38 * rand(),
    };
  };
  const all = Array.from({ length: places }, (_, k) => place(k));
  const [home, work] = all;
  // Places drawn with heavy repetition: the first few hundred often, the tail once or so.
  const often = () => all[2 + Math.floor(rand() ** 3 * Math.min(400, places - 2))];
  const passed = () => all[2 + Math.floor(rand() * (places - 2))];
  const TRIPS = [[35.1796, 129.0756, '부산광역시 해운대구 우동'], [37.7519, 128.8761, '강원특별자치도 강릉시 교동'],
    [36.3504, 127.3845, '대전광역시 서구 둔산동'], [33.4996, 126.5312, '제주특별자치도 제주시 연동']];

  const DAY_MS = 86400000;
  const GAP = 6 * 60000;
  const midnight = (date) => Date.parse(`${date}T00:00:00+09:00`);
  const dateOf = (k) => new Date(Date.parse(`${first}T00:00:00Z`) + k * DAY_MS).toISOString().slice(0, 10);

  // One day: stops (a stay at each) joined by legs that wander a little, the points spread
  // over 07:00–23:00 with a pause of 7–12 minutes before each leg and each stay.
  const makeDay = (date) => {
    const stops = [home, work];
    if (rand() < 0.4) stops.push(often());
    if (rand() < 0.15) stops.push(often());
    if (rand() < 0.02) {
      const [lat, lon, region] = TRIPS[Math.floor(rand() * TRIPS.length)];
      stops.push({ region, road: '', lot: `${region} ${1 + Math.floor(rand() * 300)}`, lat, lon });
    }
    stops.push(home);
    const legs = stops.length - 1;
    const parts = [];
    for (let s = 0; s < stops.length; s++) {
      parts.push({ stay: stops[s] });
      if (s < legs) parts.push({ from: stops[s], to: stops[s + 1] });
    }
    // Points per part: a stay 10% of its share, a leg the rest, at least 6 each.
    const weights = parts.map((p) => (p.stay ? 1 : 3));
    const total = weights.reduce((a, b) => a + b, 0);
    let left = points;
    const counts = weights.map((w, i) => {
      const n = i === parts.length - 1 ? left : Math.max(6, Math.floor(points * w / total));
      left -= n;
      return n;
    });
    if (left < 0 || counts.at(-1) < 1) throw new Error(`too few points for a day: ${points}`);
    const start = midnight(date) + 7 * 3600000 + Math.floor(rand() * 600000);
    const span = 16 * 3600000 - parts.length * 2 * GAP - 600000;
    const step = Math.max(1000, Math.floor(span / points));
    const out = [];
    let ms = start;
    let address = null;
    parts.forEach((part, i) => {
      if (i > 0) ms += GAP + 60000 + Math.floor(rand() * 5 * 60000);
      const n = counts[i];
      const bend = (rand() - 0.5) * 0.01;  // this day's way between the two stops
      for (let j = 0; j < n; j++) {
        let lat, lon, at;
        if (part.stay) {
          [lat, lon, at] = [part.stay.lat + (rand() - 0.5) * 0.0001, part.stay.lon + (rand() - 0.5) * 0.0001, part.stay];
        } else {
          const t = (j + 1) / (n + 1);
          const { from, to } = part;
          const sway = Math.sin(Math.PI * t) * bend;
          lat = from.lat + (to.lat - from.lat) * t + sway + (rand() - 0.5) * 0.0003;
          lon = from.lon + (to.lon - from.lon) * t - sway + (rand() - 0.5) * 0.0003;
          if (!address || rand() < 0.1) address = rand() < 0.5 ? often() : passed();
          at = address;
        }
        out.push({ ms: Math.min(ms, midnight(date) + DAY_MS - 1), lat: +lat.toFixed(6), lon: +lon.toFixed(6),
          region: at.region, road: at.road, lot: at.lot });
        ms += Math.max(1000, Math.floor(step * (0.5 + rand())));
      }
    });
    return out;
  };

  const db = await new Promise((done, fail) => {
    const open = indexedDB.open(shape.name, shape.version);
    open.onupgradeneeded = () => open.result.createObjectStore(shape.store, { keyPath: shape.keyPath });
    open.onsuccess = () => done(open.result);
    open.onerror = () => fail(open.error);
  });
  // A transaction per 50 days, so no more than that is held at once.
  let written = 0;
  for (let k = 0; k < days;) {
    const tx = db.transaction(shape.store, 'readwrite');
    for (const end = Math.min(days, k + 50); k < end; k++) {
      const date = dateOf(k);
      const list = makeDay(date);
      written += list.length;
      tx.objectStore(shape.store).put({ date, points: list, workbook: new Blob([date], { type }) });
    }
    await new Promise((done, fail) => { tx.oncomplete = done; tx.onabort = () => fail(tx.error); });
  }
  db.close();
  const spot = ({ lat, lon }) => ({ lat, lon });
  return { days, points: written, places, home: spot(home), work: spot(work), often: spot(all[2]) };
}
