// Realistic, deterministic days around Seoul: walks between known places,
// recorded in sessions with gaps of more than six minutes between them, each
// point carrying the Korean region, road-name and lot-number address of the
// nearest place; and the day's workbook as a real .xlsx file.
import ExcelJS from 'exceljs';

// [region, road-name address, lot-number address, lat, lon]
const PLACES = [
  ['서울특별시 중구 태평로1가', '서울특별시 중구 세종대로 110', '서울특별시 중구 태평로1가 31', 37.5663, 126.9779],
  ['서울특별시 중구 명동', '서울특별시 중구 명동길 74', '서울특별시 중구 명동2가 1-1', 37.5636, 126.9869],
  ['서울특별시 종로구 세종로', '서울특별시 종로구 사직로 161', '서울특별시 종로구 세종로 1-1', 37.5796, 126.9770],
  ['서울특별시 종로구 관훈동', '서울특별시 종로구 인사동길 44', '서울특별시 종로구 관훈동 38', 37.5740, 126.9850],
  ['서울특별시 용산구 용산동2가', '서울특별시 용산구 남산공원길 105', '서울특별시 용산구 용산동2가 산1-3', 37.5512, 126.9882],
  ['서울특별시 서대문구 신촌동', '서울특별시 서대문구 연세로 50', '서울특별시 서대문구 신촌동 134', 37.5658, 126.9386],
  ['서울특별시 마포구 서교동', '서울특별시 마포구 양화로 160', '서울특별시 마포구 서교동 353-1', 37.5572, 126.9245],
  ['서울특별시 영등포구 여의도동', '서울특별시 영등포구 여의대로 24', '서울특별시 영등포구 여의도동 22', 37.5251, 126.9255],
  ['서울특별시 성동구 성수동1가', '서울특별시 성동구 뚝섬로 273', '서울특별시 성동구 성수동1가 685', 37.5444, 127.0374],
  ['서울특별시 강남구 역삼동', '서울특별시 강남구 강남대로 396', '서울특별시 강남구 역삼동 858', 37.4979, 127.0276],
  ['서울특별시 송파구 신천동', '서울특별시 송파구 올림픽로 300', '서울특별시 송파구 신천동 29', 37.5126, 127.1025],
];

// Where a record archive keeps a day, and the media type of its workbook.
export const routeName = (date) => `routes/${date}.json`;
export const bookName = (date) => `excel/Wayloom_${date}.xlsx`;
export const XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

const GAP_MS = 6 * 60 * 1000;
const DAY_MS = 24 * 60 * 60 * 1000;

// mulberry32: small, fast and the same on every run for the same seed.
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const seoulMidnight = (date) => Date.parse(`${date}T00:00:00+09:00`);

function nearest(lat, lon) {
  let best = PLACES[0];
  for (const p of PLACES) {
    if ((p[3] - lat) ** 2 + (p[4] - lon) ** 2 < (best[3] - lat) ** 2 + (best[4] - lon) ** 2) best = p;
  }
  return best;
}

// The instants of a day's points: `count` of them in a few recording sessions
// between 07:00 and 23:00 Seoul, separated by gaps longer than six minutes.
function instants(date, count, rand) {
  const sessions = Math.max(1, Math.min(6, Math.ceil(count / 4)));
  const start = seoulMidnight(date) + 7 * 3600_000;
  const span = 16 * 3600_000;
  const step = Math.max(1000, Math.floor((span - sessions * 2 * GAP_MS) / count));
  const out = [];
  let ms = start + Math.floor(rand() * 60_000);
  for (let s = 0; s < sessions; s++) {
    const n = Math.floor(count / sessions) + (s < count % sessions ? 1 : 0);
    for (let i = 0; i < n; i++) {
      out.push(ms);
      ms += Math.max(1000, Math.floor(step * (0.5 + rand())));
    }
    ms += GAP_MS + 60_000 + Math.floor(rand() * GAP_MS);
  }
  const end = seoulMidnight(date) + DAY_MS - 1;
  return out.map((t) => Math.min(t, end));
}

// One day's route points: { ms, lat, lon, region, road, lot }, in time order.
export function dayPoints(date, { count = 40, seed = 1 } = {}) {
  const rand = random(seed ^ Number(date.replaceAll('-', '')));
  const times = instants(date, count, rand);
  let from = PLACES[Math.floor(rand() * PLACES.length)];
  let to = PLACES[Math.floor(rand() * PLACES.length)];
  const legs = Math.max(1, Math.floor(count / 8));
  return times.map((ms, i) => {
    const leg = (i % legs) / legs;
    if (i % legs === 0 && i > 0) [from, to] = [to, PLACES[Math.floor(rand() * PLACES.length)]];
    const lat = +(from[3] + (to[3] - from[3]) * leg + (rand() - 0.5) * 0.0008).toFixed(6);
    const lon = +(from[4] + (to[4] - from[4]) * leg + (rand() - 0.5) * 0.0008).toFixed(6);
    const [region, road, lot] = nearest(lat, lon);
    return { ms, lat, lon, region, road, lot };
  });
}

// Consecutive Seoul dates from `first`: days('2024-03-09', 3) -> ['2024-03-09', '2024-03-10', '2024-03-11'].
export function dates(first, n) {
  const base = Date.parse(`${first}T00:00:00Z`);
  return Array.from({ length: n }, (_, i) => new Date(base + i * DAY_MS).toISOString().slice(0, 10));
}

export function routeFile(date, points) {
  return JSON.stringify({ version: 1, date, points });
}

const clock = new Intl.DateTimeFormat('ko-KR', {
  timeZone: 'Asia/Seoul', hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit',
});
// An instant's Seoul clock time, HH:MM:SS, as the page and the workbooks write it.
export const seoulTime = (ms) => clock.format(ms);

// The day's workbook: one sheet with the columns 시각, 지역명, 도로명주소, 지번주소.
export async function workbook(date, points) {
  const book = new ExcelJS.Workbook();
  book.creator = 'Wayloom';
  book.created = new Date(seoulMidnight(date));
  book.modified = book.created;
  const sheet = book.addWorksheet(date);
  sheet.columns = [
    { header: '시각', key: 'time', width: 10 },
    { header: '지역명', key: 'region', width: 28 },
    { header: '도로명주소', key: 'road', width: 36 },
    { header: '지번주소', key: 'lot', width: 36 },
  ];
  for (const p of points) sheet.addRow({ time: seoulTime(p.ms), region: p.region, road: p.road, lot: p.lot });
  return Buffer.from(await book.xlsx.writeBuffer());
}

// ZIP entries of a record archive for these dates: route files then workbooks.
export async function archiveEntries(dateList, { count = 40, seed = 1 } = {}) {
  const routes = [];
  const books = [];
  for (const date of dateList) {
    const points = dayPoints(date, { count, seed });
    routes.push({ name: routeName(date), data: routeFile(date, points) });
    books.push({ name: bookName(date), data: await workbook(date, points) });
  }
  return [...routes, ...books];
}
