// The page's own texts that the tests expect, written once.
import { seoulTime } from './days.mjs';

export const NO_RECORDS = '선택한 날짜에 기록이 없습니다.';
// The tab buttons of each mode, in order, and the button beside them that brings records in or sends them out.
export const TABS = { browser: ['날짜별 지도', '엑셀 조회', '한눈에 보기', '지도 설정'], phone: ['날짜별 지도', '엑셀 조회', '기록 설정'] };
export const TRANSFER = { browser: '기록 가져오기', phone: 'PC로 내보내기' };
// The count line of a shown day of n points, with the browser's digit grouping.
export const countLine = (date, n) => `${date} · ${n.toLocaleString('ko-KR')}개 지점`;
// The table's rows for these points: the Seoul clock time, then the three addresses.
export const tableRows = (points) => points.map((p) => [seoulTime(p.ms), p.region, p.road, p.lot]);
export const NOTE_OFFLINE = '경로 모식도 · 네이버 지도는 지도 연결에서 설정할 수 있습니다.';
export const NOTE_FAILED = '네이버 지도 연결 실패 · Key ID와 등록 주소를 확인해 주세요.';
// What the browser's prompt for the map key asks.
export const KEY_PROMPT = '네이버 지도 Key ID';
export const IMPORTING = '기록을 가져오는 중입니다.';
export const imported = (n) => `${n}일의 기록을 확인했습니다.`;
export const importFailed = (message) => `가져오기 실패 · ${message}`;
export const lookupFailed = (message) => `기록 조회 실패 · ${message}`;
export const STORE_NEWER = '이 기록은 더 새로운 Wayloom에서 저장되었습니다. 최신 Wayloom으로 열어 주세요.';
export const STORE_TAKEN = '다른 탭에서 Wayloom이 새로 열렸습니다. 이 탭을 새로 고쳐 주세요.';
export const STORE_HELD = '다른 탭의 Wayloom을 닫아 주세요.';
export const UNREADABLE = '저장된 기록을 읽을 수 없습니다.';
export const INDEX_BUILT = '검색 색인을 모두 만들었습니다.';
export const SAME_DAY = '같은 날 안에서 시작·종료 시각을 지정해 주세요.';
export const LAST_BEFORE_FIRST = '종료 날짜는 시작 날짜 이후로 지정해 주세요.';
export const hoursApplied = (start, end) => `기록 시간 ${start} ~ ${end} 적용`;
export const foundIn = (days) => `${days}일에서 찾았습니다.`;
export const NOTHING_FOUND = '찾은 기록이 없습니다.';
export const NO_STAYS = '머문 곳이 없습니다.';
// The "기록 보관" block's line of stored days, the bin's, and the backup's word.
export const storedSpan = (days, first, last) => `저장된 기록 ${days}일 · ${first} ~ ${last}`;
export const NOTHING_STORED = '저장된 기록이 없습니다.';
export const binSpan = (days, first, last) => `휴지통 ${days}일 · ${first} ~ ${last}`;
export const backedUp = (days, files) => `${days}일의 기록을 ${files}개 파일로 백업했습니다.`;
// The index builder's progress line, with its days done and in all.
export const INDEXING = /^검색 색인을 만드는 중입니다 · (\d+)\/(\d+)일$/;
// The storage block's word on whether the browser keeps the records from automatic deletion.
export const PROTECTION = {
  yes: '자동 삭제 보호됨 · 저장 공간이 부족해도 브라우저가 이 기록을 지우지 않습니다.',
  no: '자동 삭제 보호 안 됨 · 저장 공간이 부족하면 브라우저가 이 기록을 지울 수 있으니 백업해 두세요.',
  unknown: '자동 삭제 보호 여부를 확인하지 못했습니다.',
};
export const spaceUsed = (size) => `사용 중인 저장 공간 ${size}`;
export const SPACE_UNKNOWN = '사용 중인 저장 공간을 확인하지 못했습니다.';
export const backupFailed = (message) => `백업 실패 · ${message}`;
export const NOTHING_TO_BACK_UP = '백업할 기록이 없습니다.';
// What a backup adds after its word when some stored days could not be read.
export const unreadableLeft = (dates) => ` 읽을 수 없는 기록은 건너뛰었습니다: ${dates.join(', ')}`;
// What a failed import adds when the disk was full.
export const NO_ROOM_KEPT = '저장 공간이 부족합니다. 저장된 기록은 그대로입니다.';

// Deleting and the bin: the dialog's text for each kind, and the status line's words after.
export const REMOVING = {
  day: (date, n) => `${date}의 기록 ${n.toLocaleString('ko-KR')}개 지점을 휴지통으로 옮깁니다.`,
  range: (n) => `${n}일의 기록을 휴지통으로 옮깁니다.`,
  all: (n) => `저장된 ${n}일의 기록을 모두 휴지통으로 옮깁니다.`,
  empty: (n) => `휴지통의 ${n}일을 완전히 지웁니다. 되돌릴 수 없습니다.`,
};
export const moved = (n) => `${n}일의 기록을 휴지통으로 옮겼습니다.`;
export const restored = (n) => `${n}일의 기록을 되살렸습니다.`;
// What restoring adds for the days it left in the bin, a later record of their date being stored.
export const leftInBin = (dates) => ` ${dates.join(', ')}은(는) 더 늦게 끝나는 기록이 저장되어 있어 휴지통에 남겼습니다.`;
export const emptied = (n) => `휴지통의 ${n}일을 완전히 지웠습니다.`;
export const deleteFailed = (message) => `삭제 실패 · ${message}`;
export const BIN_EMPTY = '휴지통이 비어 있습니다.';

// Imports from elsewhere: the word after one (what it wrote, the phone's days it left, the points
// it could not read), a cancelled one, a day's sources after its count line, a borrowed address.
export const fromGoogle = (n) => `Google 타임라인에서 ${n}일의 기록을 가져왔습니다.`;
export const fromGpx = (n) => `GPX 파일에서 ${n}일의 기록을 가져왔습니다.`;
export const fromKml = (n) => `KML 파일에서 ${n}일의 기록을 가져왔습니다.`;
export const fromGeojson = (n) => `GeoJSON 파일에서 ${n}일의 기록을 가져왔습니다.`;
export const fromFiles = (files, n) => `파일 ${files}개에서 ${n}일의 기록을 가져왔습니다.`;
export const noTimedPoint = (kind) => `시각이 있는 지점이 없는 ${kind} 파일입니다.`;
export const keptApp = (k) => ` 앱 기록이 있는 ${k}일은 그대로 두었습니다.`;
export const skipped = (m) => ` 읽을 수 없는 지점 ${m}개는 건너뛰었습니다.`;
export const NOTHING_NEW = '새로 가져올 기록이 없습니다.';
export const namesAdded = (k) => ` 장소 ${k}곳을 추가했습니다.`;
export const IMPORT_CANCELLED = '가져오기를 취소했습니다. 저장된 기록은 그대로입니다.';
export const CUT_SHORT = '파일이 중간에 끊겼습니다.';
export const NOT_UTF8 = '파일이 UTF-8 텍스트가 아닙니다.';
export const NO_TAKEOUT = 'ZIP에 Google 위치 기록(Records.json, Semantic Location History)이 없습니다.';
// A file's fault at a character (counted from 1), in JSON or XML.
export const jsonFault = (n) => `JSON 형식이 올바르지 않습니다. (${n.toLocaleString('en-US')}번째 글자 부근)`;
export const xmlFault = (n) => `XML 형식이 올바르지 않습니다. (${n.toLocaleString('en-US')}번째 글자 부근)`;
export const SOURCES = { google: ' · Google 타임라인', gpx: ' · GPX', kml: ' · KML', geojson: ' · GeoJSON' };
export const BORROWED = '가까운 기록의 주소';

// The day's story: its summary line, and a stay as "머문 곳" lists it.
export const summaryLine = (from, to, km, pauses) => `${from}–${to} · ${km} km · 기록 중단 ${pauses}회`;
export const stayLine = (from, to, minutes, place) => `${from}–${to} · ${minutes}분 · ${place}`;
// The phone's recording switch, as it reads while recording is on and off, and what the status
// line puts before the phone's word when a call to it fails.
export const RECORDING = { on: '기록 끄기', off: '기록 켜기' };
export const CALL_FAILED = { settings: '기록 시간 적용 실패 · ', enabled: '기록 켜기·끄기 실패 · ', export: '내보내기 실패 · ' };
// The map settings' note on what the key needs, in each mode.
export const KEY_NOTE = {
  browser: 'Web Dynamic Map의 Key ID를 입력하면 네이버 배경지도를 사용할 수 있습니다.',
  phone: '네이버 클라우드 Maps의 Web Dynamic Map과 Reverse Geocoding 설정이 필요합니다.',
};
// The calendar's month and its count of recorded days.
export const monthTitle = (year, month) => `${year}년 ${month}월`;
export const recordedDays = (n) => `기록이 있는 날 ${n}일`;

// The year view: its totals (or the word for a year without a day), a recorded day's name in the
// grid, the tab's word with no stored day, and the range's count line.
export const daysAndKilometres = (days, km) => `기록한 날 ${days}일 · 총 ${km} km`;
export const yearTotals = (days, km, far, farKm) => `${daysAndKilometres(days, km)} · 가장 멀리 이동한 날 ${far} (${farKm} km)`;
export const yearBegins = (days) => new RegExp(`^기록한 날 ${days}일 · `);
export const noDaysIn = (year) => `${year}년에는 기록한 날이 없습니다.`;
export const yearDay = (date, km, n) => `${date} · ${km} km · ${n}개 지점`;
// The legend's four steps of distance from its three limits (in km), and a month of the table.
export const legendSteps = (a, b, c) => [`${a} km 이하`, `${a} km – ${b} km`, `${b} km – ${c} km`, `${c} km 초과`];
export const monthRow = (month, days, km) => `${month}월 ${days}일 ${km} km`;
// A place of the range's stays: its days, the time spent there, its address.
export const hauntLine = (days, hours, minutes, place) => `${days}일 · ${hours}시간 ${minutes}분 · ${place}`;
export const OVERVIEW_EMPTY = '저장된 기록이 없습니다. 기록 가져오기에서 기록 파일을 가져오세요.';
export const spanLine = (days, lines, points) => `${days}일 · 경로 ${lines}개 · 지점 ${points}개`;
export const NO_SPAN_DAYS = '이 기간에는 기록이 없습니다.';
export const SPAN_REVERSED = '기간 끝은 기간 시작 이후로 지정해 주세요.';
// A search result: the day, its first and last matching time, the place, its matching points.
export const resultLine = (date, from, to, place, n) => `${date} · ${from}–${to} · ${place} · ${n}개 지점`;

// Any text that begins with `text` and goes on, as a message whose end is the browser's own.
export const beginning = (text) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}.`);

// The archive reader's own messages.
export const MESSAGES = {
  size: '50 MB 이하의 기록 ZIP을 선택해 주세요.',
  file: 'ZIP 파일을 확인해 주세요.',
  list: 'ZIP 목록이 손상되었습니다.',
  range: '지원 범위를 벗어난 ZIP 항목입니다.',
  entry: 'ZIP 항목이 손상되었습니다.',
  length: 'ZIP 크기 정보 오류',
  method: '지원하지 않는 ZIP 형식입니다.',
  route: '이동 기록 형식이 올바르지 않습니다.',
  none: 'ZIP에 날짜별 이동 기록이 없습니다.',
};
// A chosen file that is neither a record archive nor a file from elsewhere the page reads.
export const UNKNOWN_KIND = '알 수 없는 파일 형식입니다.';
export const noWorkbook = (date) => `${date} 날짜의 엑셀 파일이 없습니다.`;

// The days at a spot and named places.
export const SPOT_DAYS = '이곳에 있었던 날';
export const visitsLine = (radius, days, total) => `반경 ${radius} m 안에 있었던 날 ${days}일 · 모두 ${total}`;
export const visitDay = (date, from, to, inside) => `${date} · ${from}–${to} · ${inside}`;
export const VISIT_LOG_HEADER = ['날짜', '도착', '떠남', '머문 시간(분)'];
export const visitLogName = (name) => `방문기록-${name}.csv`;
export const UNNAMED = '장소';
export const NAME_EMPTY = '이름을 입력해 주세요.';
export const NAME_TAKEN = '같은 이름의 장소가 있습니다.';
export const NAME_LONG = '이름은 30자까지 쓸 수 있습니다.';
export const withinNamed = (name) => `장소 · ${name}`;
export const namedResult = (name) => `${name} · 장소`;
export const namedItem = (name, radius) => `${name} · 반경 ${radius} m`;
export const NO_NAMED = '이름 붙인 장소가 없습니다.';
