/* ---- the archive import ---- */

// Reads a record archive and saves its days with their digests.
async function importArchive(file) {
  say('기록을 가져오는 중입니다.');
  const job = {};
  showProgress(job, '가져오기 진행', 0);
  try {
    startDrafting();
    const asked = [];
    // A day whose very record is stored is not written again: it needs no draft. The others get
    // theirs as their shapes come back, each in a task of its own.
    const offer = (day, print) => asked.push(Promise.all([print, storedPrint(day.date)]).then(async ([mine, stored]) => {
      const shape = mine === stored ? null : await shapeInWorker(day);
      return [day, shape && addressDraft(shape, day.points, mine)];
    }));
    let named = [];
    const days = await readArchive(file, (share) => showProgress(job, '가져오기 진행', 0.8 * share), offer, (list) => { named = list; });
    const drafts = new Map(await Promise.all(asked));
    stopDrafting();
    const printOf = (day) => reading.prints.get(day);
    const draftOf = (day) => drafts.get(day) ?? draftDigest(day.date, day.points, printOf(day));
    await saveDays(days, draftOf, (k) => showProgress(job, '가져오기 진행', 0.8 + 0.15 * k / days.length), printOf);
    // A backup's named places come back, but where a place of that name is stored already.
    const { added } = await addNamedPlaces(named);
    const loading = showDate(days.reduce((newest, day) => (day.date > newest ? day.date : newest), ''));
    changeTab('route');
    await loading;
    say(days.length + '일의 기록을 확인했습니다.' + namesAddedText(added.length));
  } catch (error) {
    // A save that does not fit undoes itself whole: the user is told the stored days are safe.
    const safe = error.name === 'QuotaExceededError' ? ' 저장된 기록은 그대로입니다.' : '';
    say('가져오기 실패 · ' + causeOf(error) + safe);
  } finally {
    stopDrafting();
    endProgress(job);
  }
}
