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
