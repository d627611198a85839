/* ---- inflating ZIP entries ---- */

// A ZIP entry's deflated bytes are inflated by the browser's DecompressionStream, fed in pieces so
// that what comes out stays bounded; by the page, or by a worker that reads the file itself.
const INFLATE_PIECE = 32768;                // compressed bytes fed at a time, so output stays bounded

// Inflates into a buffer of exactly the declared size and stops at the first byte beyond it.
// The input goes in small pieces, so even a hostile entry cannot make much output at once.
async function inflate(data, size) {
  const out = new Uint8Array(size);
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  feedPieces(writer, data).catch(() => {});  // its failures also reach the reader
  let filled = 0;
  try {
    for (let piece = await reader.read(); !piece.done; piece = await reader.read()) {
      if (filled + piece.value.length > size) fail('ZIP 크기 정보 오류');
      out.set(piece.value, filled);
      filled += piece.value.length;
    }
  } finally {
    reader.cancel().catch(() => {});
    writer.abort().catch(() => {});
  }
  if (filled !== size) fail('ZIP 크기 정보 오류');
  return out;
}

async function feedPieces(writer, data) {
  for (let at = 0; at < data.length; at += INFLATE_PIECE) {
    await writer.write(data.subarray(at, at + INFLATE_PIECE));
  }
  await writer.close();
}

// The deflated entries from the k-th on inflated by the page, one after another, while they are
// wanted (settle).
async function inflateOnPage(deflated, k, settle) {
  for (const { data, size } of deflated.slice(k)) {
    let out;
    try {
      out = await inflate(data, size);
    } catch (error) {
      return settle({ error });
    }
    if (!settle({ out })) return;
    // Inflating goes on in promise callbacks, which the page cannot paint between.
    await nextTask();
  }
}

// Inflating on another core: a worker made from the page's own inflate reads the file itself
// while the page reads it, and inflates the deflated entries it is then sent ({ data, size, text }:
// their bytes as they lie in the file, their declared size, whether each is a text to decode).
// `able` resolves with the worker (its inflate(entries, settle, lost)) once it says it can
// inflate, or null where none can be made or it cannot: the page then inflates them itself.
// stop() ends it.
function startArchiveInflating(file) {
  const made = scriptWorker(archiveInflatingSource());
  if (!made) return { able: Promise.resolve(null), stop() {} };
  const { worker, stop } = made;
  worker.postMessage({ file });
  const inflate = (entries, settle, lost) => {
    // A worker that could not read the file, or failed, leaves the rest to the page.
    const leave = () => {
      worker.onmessage = worker.onerror = null;
      lost();
    };
    worker.onmessage = ({ data: { bytes, text, undecoded, error, unread } }) => {
      if (unread) return leave();
      settle({ out: text ?? (bytes && new Uint8Array(bytes)), undecoded, error });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      leave();
    };
    worker.postMessage({ entries: entries.map(({ data, size, text }) => ({ at: data.byteOffset, packed: data.length, size, text })) });
  };
  const able = new Promise((resolve) => {
    worker.onmessage = ({ data }) => resolve(data.able ? { inflate } : null);
    worker.onerror = (event) => {
      event.preventDefault();
      resolve(null);
    };
  });
  return { able, stop };
}

// The worker's script: the page's inflate, then its own part.
function archiveInflatingSource() {
  const constants = { INFLATE_PIECE };
  const functions = [fail, feedPieces, inflate, inflateArchiveInWorker];
  return workerScript(constants, functions, 'inflateArchiveInWorker()');
}

// Runs in the worker, made from its source: says first whether it can inflate ({ able }); reads
// the file it is sent ({ file }) whole, then inflates in turn each entry it is sent ({ entries }:
// where its deflated bytes lie in the file, its declared size, whether it is a text) as the page
// would, each sent as soon as it is ({ bytes }, transferred; a text decoded as the page would,
// { text }, or the decoder's failure, { undecoded }), until one fails ({ error }). A file it
// cannot read sends { unread }.
function inflateArchiveInWorker() {
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  let read = null;
  self.onmessage = async ({ data: { file, entries } }) => {
    if (file) {
      read = file.arrayBuffer().then((buffer) => new Uint8Array(buffer), () => null);
      return;
    }
    const bytes = await read;
    if (!bytes) return self.postMessage({ unread: true });
    for (const { at, packed, size, text } of entries) {
      let out;
      try {
        out = await inflate(bytes.subarray(at, at + packed), size);
      } catch (error) {
        return self.postMessage({ error });
      }
      if (!text) {
        self.postMessage({ bytes: out.buffer }, [out.buffer]);
        continue;
      }
      try {
        self.postMessage({ text: utf8.decode(out) });
      } catch (undecoded) {
        self.postMessage({ undecoded });
      }
    }
  };
  self.postMessage({ able: typeof DecompressionStream === 'function' });
}
