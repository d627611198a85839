/* ---- the backup ---- */

// Every stored day as record archives the import reads back, split by date where the days
// do not fit in one. Each day is read in a short transaction of its own (none may stay open
// across the compression), and only the archive being written is held in memory. A worker
// deflates a day's entries while the page reads the next day and makes its entries' bytes.
async function backupAll() {
  const button = el('backup');
  button.disabled = true;
  try {
    say('전체 기록을 백업하는 중입니다.');
    const dates = await getDates();
    if (!dates.length) fail('백업할 기록이 없습니다.');
    const { days, files, skipped } = await writeBackups(dates);
    say(days + '일의 기록을 ' + files + '개 파일로 백업했습니다.'
      + (skipped.length ? ' 읽을 수 없는 기록은 건너뛰었습니다: ' + skipped.join(', ') : ''));
  } catch (error) {
    say('백업 실패 · ' + causeOf(error));
  } finally {
    button.disabled = false;
  }
}

async function writeBackups(dates) {
  const deflating = startDeflating();
  try {
    return await writeDeflated(dates, deflating.deflate);
  } finally {
    deflating.stop();
  }
}

async function writeDeflated(dates, deflate) {
  const stamp = dosStamp(new Date());
  const named = await namedEntry();
  let zip = null;
  let days = 0;
  let files = 0;
  const skipped = [];      // days the store cannot give back: named, and the others go on
  // The day before, whose entries are being deflated: added once this day's are on their way.
  let before = null;
  const add = async ({ day, entries }) => {
    const made = await entries;
    if (zip && !fitsImport(zip, made)) {
      saveBackup(zip);
      files++;
      zip = null;
    }
    if (!zip) {
      zip = { ...newZip(stamp), first: day.date };
      if (named) addEntry(zip, named);
    }
    for (const entry of made) addEntry(zip, entry);
    zip.last = day.date;
    days++;
  };
  let next = getDay(dates[0]);
  for (let i = 0; i < dates.length; i++) {
    const day = await next.catch((error) => {
      if (error.message !== UNREADABLE) throw error;
      skipped.push(dates[i]);
      return null;
    });
    // The next day is read from the store while this one is compressed.
    next = i + 1 < dates.length ? getDay(dates[i + 1]) : null;
    next?.catch(() => {});  // awaited in the next round, unless this one fails
    if (!day) continue;     // no longer stored, or unreadable
    const entries = dayEntries(day, deflate);
    entries.catch(() => {});  // awaited when it is added, unless the one before fails
    if (before) await add(before);
    before = { day, entries };
  }
  if (before) await add(before);
  if (zip) saveBackup(zip);
  return { days, files: zip ? files + 1 : files, skipped };
}

// A stored day in the phone's layout: its route file (points as stored) and its workbook; a day
// from elsewhere, which has no workbook, as its points and sources under imported/.
async function dayEntries(day, deflate) {
  if (isImported(day)) {
    const text = utf8Bytes(JSON.stringify({ version: 1, date: day.date, sources: day.sources, points: day.points }));
    if (text.length > MAX_ENTRY) fail(day.date + ' 날짜의 기록이 ZIP 항목 한도를 넘습니다.');
    return [await zipEntry('imported/' + day.date + '.json', text, deflate)];
  }
  if (!day.workbook) fail(day.date + ' 날짜의 엑셀 파일이 없습니다.');
  const route = utf8Bytes(JSON.stringify({ version: 1, date: day.date, points: day.points }));
  const book = new Uint8Array(await day.workbook.arrayBuffer());
  if (route.length > MAX_ENTRY || book.length > MAX_ENTRY) fail(day.date + ' 날짜의 기록이 ZIP 항목 한도를 넘습니다.');
  return Promise.all([zipEntry('routes/' + day.date + '.json', route, deflate),
    zipEntry('excel/Wayloom_' + day.date + '.xlsx', book, deflate)]);
}

// The named places, in every archive of a backup (any one of them brings them back); null when
// there are none.
async function namedEntry() {
  const places = (await readNamedPlaces()).map(({ name, lat, lon, radius }) => ({ name, lat, lon, radius }));
  return places.length ? zipEntry(NAMED_ENTRY, utf8Bytes(JSON.stringify({ version: 1, places }))) : null;
}

// encodeInto a buffer of the longest possible length: much faster than encode() for a day's text.
function utf8Bytes(text) {
  const buffer = new Uint8Array(text.length * 3);
  return buffer.subarray(0, toUtf8.encodeInto(text, buffer).written);
}

// The import's limits on the file and on inflated entries, and the count the end record holds.
function fitsImport(zip, entries) {
  const inflated = entries.reduce((sum, e) => sum + e.size, zip.inflated);
  return zipLength(zip, entries) <= MAX_ARCHIVE && inflated <= MAX_KEPT
    && zip.records.length + entries.length <= 0xffff;
}

function saveBackup(zip) {
  saveFile(zipBlob(zip), 'Wayloom_backup_' + zip.first + '_' + zip.last + '.zip');
}

function wireBackup() {
  el('backup').addEventListener('click', backupAll);
}
