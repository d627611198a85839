/* ---- the reader of files from elsewhere ---- */

// Google's Timeline exports (the phone's Timeline.json, the iPhone's location-history.json,
// Takeout's Records.json and its Semantic month files, alone or in the Takeout ZIP), GPX, KML and
// GeoJSON, read as streams: the kind is told by the content, every point goes to a sink as soon
// as it is read, and only the element being read is held.

// The reader's state: where the last number read by decimalAt ended, and the place the last
// coordinate text named. The hot paths hand these back here without making an object per point.
const scanning = { end: 0, lat: NaN, lon: NaN };

const UNKNOWN_KIND = '알 수 없는 파일 형식입니다.';
const CUT_SHORT = '파일이 중간에 끊겼습니다.';
const NOT_UTF8 = '파일이 UTF-8 텍스트가 아닙니다.';
const ITEM_TOO_LARGE = '파일의 한 항목이 너무 커서 읽을 수 없습니다.';
const FILE_UNREADABLE = '파일을 읽을 수 없습니다.';
const READ_STOPPED = '파일 읽기를 멈췄습니다.';
const NO_TAKEOUT = 'ZIP에 Google 위치 기록(Records.json, Semantic Location History)이 없습니다.';
// A file of a format that says when each point was, without one point that says it.
const UNTIMED = {
  gpx: '시각이 있는 지점이 없는 GPX 파일입니다.',
  kml: '시각이 있는 지점이 없는 KML 파일입니다.',
  geojson: '시각이 있는 지점이 없는 GeoJSON 파일입니다.',
};
const MAX_ITEM = 33554432;                  // characters of one element held at once (32 Mi)
const MAX_DIRECTORY = 268435456;            // bytes of a ZIP's central directory (256 MiB)
const ZIP_TAIL = 65557 + 20;                // end record, longest comment, ZIP64 locator
const BYTE_SLICE = 65536;                   // bytes decoded and parsed between two looks at the clock
const READ_ROOM = 1048576;                  // bytes of a file read at once
const INFLATE_ROOMS = 16;                   // rooms of inflated bytes a worker fills ahead of the reading
const GZIP_HEAD = new Uint8Array([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff]);   // deflate, no name, no time
const GUESS_REACH = 1048576;                // characters held while no element's end is guessed
const TASK_MS = 16;                         // the longest run before the page gets a turn
const PROGRESS_MS = 250;
const MONTH_NAMES = ['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER',
  'OCTOBER', 'NOVEMBER', 'DECEMBER'];
// ".../2019/2019_MAY.json": Takeout names the folders above in the account's language, never these.
const SEMANTIC_NAME = new RegExp('(?:^|/)(\\d{4})/\\1_(' + MONTH_NAMES.join('|') + ')\\.json$');
const RECORDS_NAME = /(?:^|\/)Records\.json$/;   // Takeout's raw record, in a folder of the account's language
const SEGMENT_KEYS = ['startTime', 'visit', 'activity', 'timelinePath'];
const POWERS_OF_TEN = Array.from({ length: 23 }, (_, k) => 10 ** k);   // each exact in a double
const positionFormat = new Intl.NumberFormat('ko-KR');
