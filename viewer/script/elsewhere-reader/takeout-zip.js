/* -- the Takeout ZIP -- */

// The entries of a ZIP's central directory, read from slices at the file's end: ZIP64 end
// records and extra fields give sizes and places beyond 4 GB. The file is never read whole.
async function listZip(file) {
  const tailAt = Math.max(0, file.size - ZIP_TAIL);
  const tail = await bytesOf(file, tailAt, file.size);
  const end = endRecordAt(tail);
  if (end < 0) throw new Error(ZIP_UNSURE);
  let directory = {
    count: tail.getUint16(end + 10, true), size: tail.getUint32(end + 12, true), at: tail.getUint32(end + 16, true),
    limit: tailAt + end,
  };
  if (end >= 20 && tail.getUint32(end - 20, true) === 0x07064b50) {
    directory = await zip64Directory(file, u64(tail, end - 12), tailAt + end - 20);
  } else if (directory.count === 0xffff || directory.size === 0xffffffff || directory.at === 0xffffffff) {
    throw new Error(ZIP_LIST_BROKEN);
  }
  if (directory.at + directory.size > directory.limit || directory.size > MAX_DIRECTORY) throw new Error(ZIP_LIST_BROKEN);
  return directoryEntries(await bytesOf(file, directory.at, directory.at + directory.size), directory.count);
}

async function zip64Directory(file, at, limit) {
  const record = at + 56 <= limit ? await bytesOf(file, at, at + 56) : null;
  if (!record || record.getUint32(0, true) !== 0x06064b50) throw new Error(ZIP_LIST_BROKEN);
  return { count: u64(record, 32), size: u64(record, 40), at: u64(record, 48), limit: at };
}

// An entry's data as a stream of its inflated bytes. A stored entry's CRC-32 is its reader's to
// check (readTakeout); a deflated one's, zlib's (deflatedData).
async function entryStream(file, entry) {
  if (entry.method === 8) return (await deflatedData(file, entry)).stream().pipeThrough(new DecompressionStream('gzip'));
  if (entry.method === 0 && entry.packed === entry.size) return (await entryData(file, entry)).stream();
  throw new Error(ZIP_UNSUPPORTED);
}

// An entry's stored bytes, as a slice of the file, after its local header.
async function entryData(file, entry) {
  const head = entry.local + 30 <= file.size ? await bytesOf(file, entry.local, entry.local + 30) : null;
  if (!head || head.getUint32(0, true) !== 0x04034b50) throw new Error(ZIP_ENTRY_BROKEN);
  const start = entry.local + 30 + head.getUint16(26, true) + head.getUint16(28, true);
  if (start + entry.packed > file.size) throw new Error(ZIP_ENTRY_BROKEN);
  return file.slice(start, start + entry.packed);
}

// A deflated entry's data framed as gzip (a header before, the entry's CRC-32 and size mod 2^32
// after): inflated as gzip, zlib checks the CRC-32 itself, far faster than a script could, and
// fails the stream where the bytes are not those of the CRC. The slice is not copied.
async function deflatedData(file, entry) {
  const data = await entryData(file, entry);
  const trailer = new DataView(new ArrayBuffer(8));
  trailer.setUint32(0, entry.crc, true);
  trailer.setUint32(4, entry.size % 4294967296, true);
  return new Blob([GZIP_HEAD, data, trailer]);
}

// Inflating on another core: a worker inflates a ZIP's deflated entries in turn, each from its
// slice of the file, while the page reads the text (inflating on the page's own thread, beside
// the reading, costs a Takeout ZIP much of its speed). Resolves with null where no worker can be
// made or it cannot inflate: the page then inflates the entries itself.
function startInflating() {
  const made = scriptWorker(inflatingSource());
  if (!made) return Promise.resolve(null);
  const inflating = { ...made, heard: null };
  return new Promise((resolve) => {
    inflating.heard = ({ able }) => {
      if (!able) stopInflating(inflating);
      resolve(able ? inflating : null);
    };
    inflating.worker.onmessage = ({ data }) => inflating.heard?.(data);
    // Before its first word, the worker's script failed: no worker; after, the entry it was
    // inflating is broken.
    inflating.worker.onerror = (event) => {
      event.preventDefault();
      inflating.heard?.({ able: false, broken: true });
    };
  });
}

// The worker's script: the functions it runs, then its own part, given its sizes.
function inflatingSource() {
  const functions = [inflateInWorker];
  return workerScript({}, functions, 'inflateInWorker(' + [READ_ROOM, INFLATE_ROOMS] + ')');
}

function stopInflating(inflating) {
  if (!inflating) return;
  if (inflating.worker) inflating.stop();
  Object.assign(inflating, { worker: null, heard: null });
}

// An entry's inflated bytes as the worker sends them, read as a stream is (pieceReader): each
// piece goes back to the worker, to be filled again, when the next is asked for (its text is
// decoded by then). Cancelled before its end, the worker is stopped.
function inflatedReader(inflating, data) {
  const arrived = [];
  let [wake, given, ended] = [null, null, false];
  inflating.heard = (message) => {
    arrived.push(message);
    wake?.();
  };
  inflating.worker.postMessage({ data });
  return {
    async read() {
      if (given) inflating.worker?.postMessage({ room: given }, [given]);
      given = null;
      while (!ended && !arrived.length) await new Promise((resolve) => { wake = resolve; });
      if (ended) return { done: true, value: undefined };
      const { bytes, length, done, broken } = arrived.shift();
      if (broken) throw new Error(ZIP_ENTRY_BROKEN);
      [given, ended] = [bytes, done];
      return { done: false, value: new Uint8Array(bytes, 0, length) };
    },
    cancel() {
      if (!ended) stopInflating(inflating);
      ended = true;
      wake?.();
      return Promise.resolve();
    },
  };
}

// Runs in the worker, made from its source: says first whether it can inflate ({ able }); then
// inflates each entry's data it is sent ({ data }, a Blob framed as gzip: deflatedData) into
// rooms of `size` bytes, each sent when full and at the entry's end ({ bytes, length, done }, the
// room transferred), and filled again once the page hands it back ({ room }): with `count` rooms,
// it inflates no further ahead of the page's reading. A stream that fails sends { broken }.
function inflateInWorker(size, count) {
  const rooms = Array.from({ length: count }, () => new ArrayBuffer(size));
  let freed = null;
  const room = async () => {
    while (!rooms.length) await new Promise((resolve) => { freed = resolve; });
    return new Uint8Array(rooms.pop());
  };
  const inflate = async (data) => {
    const reader = data.stream().pipeThrough(new DecompressionStream('gzip')).getReader();
    let [target, filled] = [await room(), 0];
    for (let piece = await reader.read(); !piece.done; piece = await reader.read()) {
      const bytes = piece.value;
      for (let at = 0; at < bytes.length;) {
        const n = Math.min(bytes.length - at, size - filled);
        target.set(n === bytes.length ? bytes : bytes.subarray(at, at + n), filled);
        [at, filled] = [at + n, filled + n];
        if (filled < size) continue;
        self.postMessage({ bytes: target.buffer, length: filled, done: false }, [target.buffer]);
        [target, filled] = [await room(), 0];
      }
    }
    self.postMessage({ bytes: target.buffer, length: filled, done: true }, [target.buffer]);
  };
  self.onmessage = ({ data: { data, room: given } }) => {
    if (!given) {
      inflate(data).catch(() => self.postMessage({ broken: true }));
      return;
    }
    rooms.push(given);
    freed?.();
  };
  self.postMessage({ able: typeof DecompressionStream === 'function' });
}

async function bytesOf(file, from, to) {
  try {
    return new DataView(await file.slice(from, to).arrayBuffer());
  } catch {
    throw new Error(FILE_UNREADABLE);
  }
}
