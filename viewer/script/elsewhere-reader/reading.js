/* -- reading a file -- */

// Reads a file the user chose and hands every point to the sink; returns its kind: 'google',
// 'gpx', 'kml' or 'geojson'. The sink hears the kind (sink.kind) before the points of it.
async function readElsewhere(file, sink, signal) {
  stopIfAborted(signal);
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  stopIfAborted(signal);
  if (isZipHead(head)) return readTakeout(file, sink, signal);
  return readFileText(file.stream(), file.size, sink, signal);
}

function isZipHead(head) {
  return head[0] === 0x50 && head[1] === 0x4b && (head[2] === 3 || head[2] === 5);
}

// A file's text from a stream of its `size` bytes: the file's own, or of its bytes read already.
async function readFileText(stream, size, sink, signal) {
  const progress = pacedProgress(sink, size);
  let done = 0;
  const kind = await readText(pieceReader(stream), sink, signal, FILE_UNREADABLE, (bytes) => progress(done += bytes.length));
  progress(size, true);
  return kind;
}

// A Takeout ZIP: every Records.json in it, then its Semantic month files, oldest first, each
// inflated as a stream from its entry (by a worker, where one can be made: startInflating);
// nothing else in it is read. A ZIP of neither is another reader's.
async function readTakeout(file, sink, signal) {
  const entries = (await listZip(file)).filter((entry) => isTakeoutName(entry.name));
  stopIfAborted(signal);
  if (!entries.length) throw namedError(NO_TAKEOUT, 'NotElsewhere');
  const records = entries.filter((entry) => !isSemanticName(entry.name));
  const months = entries.filter((entry) => isSemanticName(entry.name)).sort((a, b) => monthKey(a.name) - monthKey(b.name));
  const total = entries.reduce((sum, entry) => sum + entry.packed, 0);
  const progress = pacedProgress(sink, total);
  const inflating = entries.some((entry) => entry.method === 8) ? await startInflating() : null;
  try {
    stopIfAborted(signal);
    let before = 0;
    for (const entry of [...records, ...months]) {
      // zlib checks a deflated entry's CRC-32 as it inflates it (deflatedData); a stored one's is
      // checked here.
      const stored = entry.method === 0;
      let [inflated, crc] = [0, -1];
      const counted = (bytes) => {
        inflated += bytes.length;
        if (inflated > entry.size) throw new Error(ZIP_ENTRY_BROKEN);
        if (stored) crc = crcOver(crc, bytes);
        progress(before + entry.packed * (inflated / entry.size));
      };
      const reader = entry.method === 8 && inflating?.worker ? inflatedReader(inflating, await deflatedData(file, entry))
        : pieceReader(await entryStream(file, entry));
      const kind = await readText(reader, sink, signal, ZIP_ENTRY_BROKEN, counted);
      if (inflated !== entry.size || (stored && crcValue(crc) !== entry.crc)) throw new Error(ZIP_ENTRY_BROKEN);
      if (kind !== 'google') throw new Error(UNKNOWN_KIND);
      before += entry.packed;
    }
  } finally {
    stopInflating(inflating);
  }
  progress(total, true);
  return 'google';
}

function isSemanticName(name) {
  return SEMANTIC_NAME.test(name);
}

// Whether a ZIP's entry is one of Google's location history: Records.json or a Semantic month.
function isTakeoutName(name) {
  return RECORDS_NAME.test(name) || SEMANTIC_NAME.test(name);
}

function monthKey(name) {
  const [, year, month] = SEMANTIC_NAME.exec(name);
  return Number(year) * 12 + MONTH_NAMES.indexOf(month);
}

// Decodes a stream's bytes (from its reader, pieceReader) as strict UTF-8 and feeds its text to
// the reader its first character calls for, a slice of bytes at a time (a stream's piece may be
// megabytes); the page gets a turn whenever a run has gone on TASK_MS. `counted` hears each
// piece's bytes first. `broken` is the message for a stream that fails (a file gone, a damaged
// deflate stream).
async function readText(reader, sink, signal, broken, counted) {
  const cancel = () => reader.cancel().catch(() => {});
  signal?.addEventListener('abort', cancel);
  const decoder = new TextDecoder('utf-8', { fatal: true });
  const state = { parser: null, ran: performance.now() };
  try {
    for (let piece = await readPiece(reader, broken); !piece.done; piece = await readPiece(reader, broken)) {
      stopIfAborted(signal);
      counted(piece.value);
      for (let at = 0; at < piece.value.length; at += BYTE_SLICE) {
        feedText(state, sink, decodeUtf8(decoder, piece.value.subarray(at, at + BYTE_SLICE), true));
        await giveTurn(state, signal);
      }
    }
    stopIfAborted(signal);
    feedText(state, sink, decodeUtf8(decoder, undefined, false));
    if (!state.parser) throw new Error(UNKNOWN_KIND);
    return state.parser.kind === 'xml' ? endXml(state.parser) : endJson(state.parser);
  } finally {
    signal?.removeEventListener('abort', cancel);
    cancel();
  }
}

// A file's stream of bytes is read into one room, over and over (each piece a stream gives
// otherwise is new memory, which costs the page more than decoding it); any other stream, piece
// by piece as it gives them.
function pieceReader(stream) {
  try {
    const reader = stream.getReader({ mode: 'byob' });
    let room = new ArrayBuffer(READ_ROOM);
    return {
      async read() {
        const piece = await reader.read(new Uint8Array(room));
        if (piece.value) room = piece.value.buffer;
        return piece;
      },
      cancel: () => reader.cancel(),
    };
  } catch {
    return stream.getReader();
  }
}

async function readPiece(reader, broken) {
  try {
    return await reader.read();
  } catch {
    throw new Error(broken);
  }
}

function decodeUtf8(decoder, bytes, more) {
  try {
    return decoder.decode(bytes, { stream: more });
  } catch {
    throw new Error(NOT_UTF8);
  }
}

// The first character that is not white space chooses the reader.
function feedText(state, sink, text) {
  if (!state.parser) {
    const first = text.search(/\S/);
    if (first < 0) return;
    const c = text[first];
    if (c === '{' || c === '[') state.parser = jsonState(sink);
    else if (c === '<') state.parser = xmlState(sink);
    else throw new Error(UNKNOWN_KIND);
  }
  if (text) (state.parser.kind === 'xml' ? feedXml : feedJson)(state.parser, text);
}

async function giveTurn(state, signal) {
  stopIfAborted(signal);
  if (performance.now() - state.ran <= TASK_MS) return;
  await nextTask();  // a resolved read of a stream's queue does not let the page paint
  stopIfAborted(signal);
  state.ran = performance.now();
}

function pacedProgress(sink, total) {
  let last = -Infinity;
  return (done, final = false) => {
    const now = performance.now();
    if (!final && now - last < PROGRESS_MS) return;
    last = now;
    sink.progress(Math.min(done, total), total);
  };
}

function stopIfAborted(signal) {
  if (signal?.aborted) throw namedError(READ_STOPPED, 'AbortError');
}

function namedError(message, name) {
  const error = new Error(message);
  error.name = name;
  return error;
}

function positionText(where) {
  return '(' + positionFormat.format(where + 1) + '번째 글자 부근)';
}
