/* ---- keeping the records ---- */

const keeping = {
  persistAsked: false,  // the browser was asked to keep the site's storage in this page load
  lookup: 0,            // look-up counter of the storage block: only the newest may show its result
};

// The browser's storage manager; where there is none, the call fails like a refused one.
async function askStorage(method) {
  return navigator.storage[method]();
}

// Asked once per page load, after this page has put days in the store, so the browser may
// keep them through disk pressure. Its answer shows the next time the block is looked at.
function keepStorage() {
  if (keeping.persistAsked) return;
  keeping.persistAsked = true;
  askStorage('persist').then(() => tabs.current === 'settings' && showStorage(), () => {});
}

// Each line from its own answer, so one failed look-up leaves the others standing.
async function showStorage() {
  const id = ++keeping.lookup;
  const [dates, estimate, persisted] = await Promise.allSettled([
    getDates(), askStorage('estimate'), askStorage('persisted')]);
  if (id !== keeping.lookup) return;
  el('archive-days').textContent = daysLine(dates);
  el('archive-usage').textContent = estimate.status === 'fulfilled'
    ? '사용 중인 저장 공간 ' + (estimate.value.usage / MB).toFixed(1) + ' MB'
    : '사용 중인 저장 공간을 확인하지 못했습니다.';
  el('archive-protection').textContent = protectionLine(persisted);
}

function daysLine(dates) {
  if (dates.status !== 'fulfilled') return '저장된 기록을 확인하지 못했습니다 · ' + dates.reason.message;
  const list = dates.value;
  if (!list.length) return '저장된 기록이 없습니다.';
  return '저장된 기록 ' + list.length + '일 · ' + list[0] + ' ~ ' + list[list.length - 1];
}

function protectionLine(persisted) {
  if (persisted.status !== 'fulfilled') return '자동 삭제 보호 여부를 확인하지 못했습니다.';
  return persisted.value
    ? '자동 삭제 보호됨 · 저장 공간이 부족해도 브라우저가 이 기록을 지우지 않습니다.'
    : '자동 삭제 보호 안 됨 · 저장 공간이 부족하면 브라우저가 이 기록을 지울 수 있으니 백업해 두세요.';
}

// The block shows with the settings tab, and again when the stored days change meanwhile.
function wireKeeping() {
  el('archive-block').hidden = false;
  listen(TAB_SHOWN, ({ name }) => name === 'settings' && showStorage());
  listen(CHANGED, ({ kind }) => {
    if (kind === CHANGE.WRITTEN) keepStorage();
    if (tabs.current === 'settings') showStorage();
  });
}
