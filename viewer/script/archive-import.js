/* ---- the archive import ---- */

// A record archive read for an import (readArchive): its days, and, when `drafting`, their
// drafts, made in the worker while the rest of the archive is read. A day of the phone's whose
// very record is stored is known by its bytes (the stored prints, printsBetween) and needs
// neither reading nor a draft. progress(share) hears how far the reading is. A backup's named
// places come with them (`named`).
async function readArchiveDays(file, progress, drafting) {
  const asked = [];
  const offer = (day, print) => asked.push(Promise.all([print, shapeInWorker(day)])
    .then(([mine, shape]) => [day, shape && addressDraft(shape, day.points, mine, store.places.book)]));
  let named = [];
  const days = await readArchive(file, progress, drafting ? offer : undefined, printsBetween, (list) => { named = list; });
  return { days, drafts: new Map(await Promise.all(asked)), named };
}

// Saves an archive's days with their digests in one transaction (saveDays), but those known to be
// stored already; done(share) hears how far it is.
function saveArchiveDays({ days, drafts }, done) {
  const fresh = days.filter((day) => !day.same);
  const printOf = (day) => reading.prints.get(day);
  const draftOf = (day) => drafts.get(day) ?? draftDigest(day.date, day.points, printOf(day), store.places.book);
  return saveDays(fresh, draftOf, (k) => done(k / fresh.length), printOf);
}
