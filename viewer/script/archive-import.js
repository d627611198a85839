/* ---- the archive import ---- */

// A record archive read for an import (readArchive): its days, and, when `drafting`, their
// drafts, made in the worker while the rest of the archive is read. A day whose very record is
// stored is not written again: it needs no draft. The others get theirs as their shapes come
// back, each in a task of its own. progress(share) hears how far the reading is.
async function readArchiveDays(file, progress, drafting) {
  const asked = [];
  const offer = (day, print) => asked.push(Promise.all([print, storedPrint(day.date)]).then(async ([mine, stored]) => {
    const shape = mine === stored ? null : await shapeInWorker(day);
    return [day, shape && addressDraft(shape, day.points, mine)];
  }));
  const days = await readArchive(file, progress, drafting ? offer : undefined);
  return { days, drafts: new Map(await Promise.all(asked)) };
}

// Saves an archive's days with their digests in one transaction (saveDays); done(share) hears
// how far it is.
function saveArchiveDays({ days, drafts }, done) {
  const printOf = (day) => reading.prints.get(day);
  const draftOf = (day) => drafts.get(day) ?? draftDigest(day.date, day.points, printOf(day));
  return saveDays(days, draftOf, (k) => done(k / days.length), printOf);
}
