/* ---- constants and formatters ---- */

const POLL_MS = 5000;
const GAP_MS = 360000;                      // a longer pause between points splits the route
const MAX_ARCHIVE = 52428800;               // 50 MiB
const END_SEARCH = 65557;                   // end record (22) + longest comment (65,535)
const MAX_ENTRY = 16777216;                 // 16 MiB inflated, per kept entry
const MAX_KEPT = 100663296;                 // 96 MiB inflated, all kept entries together
const INFLATE_PIECE = 32768;                // compressed bytes fed at a time, so output stays bounded
const ROUTE_NAME = /^routes\/\d{4}-\d{2}-\d{2}\.json$/;
const BOOK_NAME = /^excel\/Wayloom_\d{4}-\d{2}-\d{2}\.xlsx$/;
// A day brought from elsewhere, as a backup keeps it: its points and sources, no workbook.
const IMPORTED_NAME = /^imported\/\d{4}-\d{2}-\d{2}\.json$/;
// The places their owner named, as a backup keeps them: { version: 1, places: [{ name, lat, lon, radius }] }.
const NAMED_ENTRY = 'named-places.json';
const DAY_SECONDS = 86400;                  // the most points a day from elsewhere holds: one a second
const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
const MAP_SCRIPT = 'https://oapi.map.naver.com/openapi/v3/maps.js?ncpKeyId=';
const KEY_ID_ITEM = 'wayloom-map-key';      // local storage item holding the map key ID
const NO_RECORDS = '선택한 날짜에 기록이 없습니다.';
const ZIP_UNSURE = 'ZIP 파일을 확인해 주세요.';
const ZIP_LIST_BROKEN = 'ZIP 목록이 손상되었습니다.';
const ZIP_ENTRY_BROKEN = 'ZIP 항목이 손상되었습니다.';
const ZIP_UNSUPPORTED = '지원하지 않는 ZIP 형식입니다.';
const NOTE_OFFLINE = '경로 모식도 · 네이버 지도는 지도 연결에서 설정할 수 있습니다.';
const NOTE_FAILED = '네이버 지도 연결 실패 · Key ID와 등록 주소를 확인해 주세요.';
const NO_ROOM = '저장 공간이 부족합니다.';
const ROWS_PER_TASK = 2500;                 // table rows made in one task
const BORROWED = '가까운 기록의 주소';
const EARTH_RADIUS = 6371008.8;             // metres, the mean radius
const STAY_RADIUS = 100;                    // metres from a stay's first point
const STAY_MS = 600000;                     // the shortest stay, 10 minutes
const BORROW_METRES = 30;                   // a point from elsewhere borrows the address recorded this near
const FEW_PLACES = 8;                       // recorded places looked through one by one, not parted further
const MB = 1048576;                         // the page's "MB", as in the archive limit above
const XML_ESCAPES = { '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' };
// CRC-32 as ZIP uses it (reflected polynomial 0xEDB88320), one entry per byte value.
const CRC_TABLE = Int32Array.from({ length: 256 }, (_, n) => {
  for (let k = 0; k < 8; k++) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
  return n;
});

// Seoul date and clock, whatever zone the computer is set to.
const kst = new Intl.DateTimeFormat('sv-SE', { timeZone: 'Asia/Seoul', year: 'numeric', month: '2-digit', day: '2-digit' });
const clock = new Intl.DateTimeFormat('ko-KR', {
  timeZone: 'Asia/Seoul', hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit',
});
// Strict UTF-8; the decoder drops one leading byte-order mark by itself.
const utf8 = new TextDecoder('utf-8', { fatal: true });
const toUtf8 = new TextEncoder();
const utf16 = new TextDecoder('utf-16le');
