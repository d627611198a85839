/* ---- settings ---- */

// The hours come from the phone's options once, at start; later refreshes leave them.
function fillHours() {
  el('start').value = host.options.start || '00:00';
  el('end').value = host.options.end || '23:59';
}

// The recording switch says what pressing it does, from the options last read.
function labelToggle() {
  el('toggle').textContent = host.options.enabled ? '기록 끄기' : '기록 켜기';
}

function applyHours(event) {
  event.preventDefault();
  const start = el('start').value;
  const end = el('end').value;
  if (start > end) {
    say('같은 날 안에서 시작·종료 시각을 지정해 주세요.');
    return;
  }
  if (askHost('기록 시간 적용 실패 · ', () => host.app.settings(start, end))) say('기록 시간 ' + start + ' ~ ' + end + ' 적용');
}

// A call the phone refuses (it throws) is said in the status line behind what failed; nothing
// else changes. Whether the call went through.
function askHost(failed, call) {
  try {
    call();
    return true;
  } catch (error) {
    say(failed + error.message);
    return false;
  }
}

function toggleRecording() {
  askHost('기록 켜기·끄기 실패 · ', () => host.app.enabled(!host.options.enabled));
}

// The settings tab and its title are named for what they hold in each mode.
function labelSettings() {
  const name = host.app ? '기록 설정' : '지도 설정';
  el('settings').textContent = name;
  el('settings-title').textContent = name;
  el('phone-settings').hidden = !host.app;
}

function wireSettings() {
  fillHours();
  labelSettings();
  el('hours').addEventListener('submit', applyHours);
  el('toggle').addEventListener('click', toggleRecording);
}
