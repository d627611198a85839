/* ---- constants and formatters ---- */

const GAP_MS = 360000;                      // a longer pause between points splits the route
const MAX_ARCHIVE = 52428800;               // 50 MiB
const MAX_ENTRY = 16777216;                 // 16 MiB inflated, per kept entry
const MAX_KEPT = 100663296;                 // 96 MiB inflated, all kept entries together
const NO_RECORDS = '선택한 날짜에 기록이 없습니다.';
const ZIP_UNSURE = 'ZIP 파일을 확인해 주세요.';
const ZIP_LIST_BROKEN = 'ZIP 목록이 손상되었습니다.';
const ZIP_ENTRY_BROKEN = 'ZIP 항목이 손상되었습니다.';
const ZIP_UNSUPPORTED = '지원하지 않는 ZIP 형식입니다.';
const EARTH_RADIUS = 6371008.8;             // metres, the mean radius
const STAY_RADIUS = 100;                    // metres from a stay's first point
const STAY_MS = 600000;                     // the shortest stay, 10 minutes
const BORROW_METRES = 30;                   // a point from elsewhere borrows the address recorded this near
const MB = 1048576;                         // the page's "MB", as in the archive limit above

// Seoul date and clock, whatever zone the computer is set to.
const kst = new Intl.DateTimeFormat('sv-SE', { timeZone: 'Asia/Seoul', year: 'numeric', month: '2-digit', day: '2-digit' });
const clock = new Intl.DateTimeFormat('ko-KR', {
  timeZone: 'Asia/Seoul', hourCycle: 'h23', hour: '2-digit', minute: '2-digit', second: '2-digit',
});
const toUtf8 = new TextEncoder();
