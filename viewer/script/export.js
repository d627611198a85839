/* ---- exporting a range ---- */

// In the phone app the transfer button exports a range of days to the PC, from the chosen date
// to the chosen date unless the user says otherwise.
function openExport() {
  el('first').value = shown.chosen;
  el('last').value = shown.chosen;
  el('range').showModal();
}

// The cancel button comes first, so Enter in a date field cancels too.
function exportRange(event) {
  if (event.submitter && event.submitter.value === 'cancel') return;
  const first = el('first').value;
  const last = el('last').value;
  if (first > last) {
    event.preventDefault();
    // The message stays until a date is edited or the dialog closes: a browser hides the
    // bubble as soon as the message is cleared, so clearing it at once would show nothing.
    const field = el('last');
    field.setCustomValidity('종료 날짜는 시작 날짜 이후로 지정해 주세요.');
    field.reportValidity();
    return;
  }
  // The dialog closes whatever the phone answers.
  askHost('내보내기 실패 · ', () => host.app.export(first, last));
}

function clearRangeMessage() {
  el('last').setCustomValidity('');
}

function wireExport() {
  el('transfer').textContent = 'PC로 내보내기';
  el('transfer').addEventListener('click', openExport);
  el('export-form').addEventListener('submit', exportRange);
  for (const id of ['first', 'last']) el(id).addEventListener('input', clearRangeMessage);
  el('range').addEventListener('close', clearRangeMessage);
}
