/* ---- the archive writer ---- */

// Writes ZIP archives as plain as the format allows: deflated entries with their CRC-32 (as the
// browser's zlib sums it, else crc32 beside the ZIP directory) and sizes in both headers (no data
// descriptors), UTF-8 names, no extra fields, no comment.

// The bytes are written straight into the stream: a Blob of a day's size would travel to the
// browser's process and back, which costs several times the compression itself.
async function compressed(bytes, format) {
  const stream = new CompressionStream(format);
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {});  // its failures also reach the reader
  writer.close().catch(() => {});
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

// The bytes deflated, with their CRC-32: compressed as gzip, whose body is the deflated bytes and
// whose trailer holds their CRC-32 and length (RFC 1952), so the browser's zlib sums them as it
// compresses (a third of the time again, summed here). Null where the gzip head is other than the
// plain one of ten bytes, or the trailer does not hold the length: deflated() then leaves it to
// deflate-raw and crc32.
async function gzipDeflated(bytes) {
  const gzip = await compressed(bytes, 'gzip');
  const trailer = new DataView(gzip.buffer, gzip.length - 8);
  const plain = gzip[0] === 0x1f && gzip[1] === 0x8b && gzip[2] === 8 && gzip[3] === 0;
  return plain && trailer.getUint32(4, true) === bytes.length % 2 ** 32
    ? { crc: trailer.getUint32(0, true), data: gzip.subarray(10, gzip.length - 8) } : null;
}

async function deflated(bytes) {
  return (await gzipDeflated(bytes)) ?? { crc: crc32(bytes), data: await compressed(bytes, 'deflate-raw') };
}

// An entry ready to write: its name, the CRC-32 and size of its bytes, and the bytes deflated
// (`deflate`: deflated, or a deflating worker's).
async function zipEntry(name, bytes, deflate = deflated) {
  const size = bytes.length;
  const { crc, data } = await deflate(bytes);
  return { name: toUtf8.encode(name), crc, size, data };
}

// Deflating on another core, so that the page makes the next entry's bytes meanwhile: a worker
// made from the page's own gzipDeflated. What it cannot deflate so it hands back, and the page
// deflates it; where no worker can be made, or it fails, the page deflates. deflate(bytes) answers
// as deflated(bytes) does; stop() ends the worker.
function startDeflating() {
  const made = scriptWorker(deflatingSource());
  if (!made) return { deflate: deflated, stop() {} };
  let { worker } = made;
  const waiting = new Map();  // id -> { resolve, bytes } (bytes: a copy, kept for the page should the worker fail)
  let next = 0;
  worker.onmessage = ({ data: { id, crc, data, bytes } }) => {
    const answer = waiting.get(id);
    waiting.delete(id);
    answer.resolve(data ? { crc, data } : deflated(bytes));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    for (const answer of waiting.values()) answer.resolve(deflated(answer.bytes));
    waiting.clear();
    worker = null;
  };
  return {
    deflate: (bytes) => new Promise((resolve) => {
      if (!worker) return resolve(deflated(bytes));
      const id = next++;
      waiting.set(id, { resolve, bytes });
      worker.postMessage({ id, bytes });
    }),
    stop: made.stop,
  };
}

// The worker's script: the page's gzip deflating, then its own part.
function deflatingSource() {
  const functions = [compressed, gzipDeflated, deflateInWorker];
  return workerScript({}, functions, 'deflateInWorker()');
}

// Runs in the worker: each entry's bytes ({ id, bytes }) deflated, with their CRC-32 ({ id, crc,
// data }, moved back), or handed back ({ id, bytes }) where gzip did not give them.
function deflateInWorker() {
  self.onmessage = async ({ data: { id, bytes } }) => {
    const made = await gzipDeflated(bytes).catch(() => null);
    if (made) self.postMessage({ id, ...made }, [made.data.buffer]);
    else self.postMessage({ id, bytes });
  };
}

// Little-endian fields given as [width, value] pairs, then the name's bytes.
function packFields(fields, name) {
  const length = fields.reduce((sum, [width]) => sum + width, 0);
  const out = new Uint8Array(length + name.length);
  const view = new DataView(out.buffer);
  let at = 0;
  for (const [width, value] of fields) {
    if (width === 2) view.setUint16(at, value, true);
    else view.setUint32(at, value, true);
    at += width;
  }
  out.set(name, at);
  return out;
}

// Local time as DOS fields, which is how ZIP tools show it; the format holds 1980 to 2107.
function dosStamp(now) {
  const year = Math.min(Math.max(now.getFullYear(), 1980), 2107);
  return {
    time: (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1),
    date: ((year - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate(),
  };
}

// From "version needed" to "extra field length": alike in the local header and the directory.
// Flag 0x0800: the name is UTF-8.
function sharedFields(entry, stamp) {
  return [[2, 20], [2, 0x0800], [2, 8], [2, stamp.time], [2, stamp.date],
    [4, entry.crc], [4, entry.data.length], [4, entry.size], [2, entry.name.length], [2, 0]];
}

// An archive being written: the local parts in order, the directory records, their sizes.
function newZip(stamp) {
  return { stamp, parts: [], records: [], offset: 0, directory: 0, inflated: 0 };
}

// The file's length once `entries` are added too.
function zipLength(zip, entries = []) {
  const more = entries.reduce((sum, e) => sum + 76 + 2 * e.name.length + e.data.length, 0);
  return zip.offset + zip.directory + 22 + more;
}

function addEntry(zip, entry) {
  const local = packFields([[4, 0x04034b50], ...sharedFields(entry, zip.stamp)], entry.name);
  const record = packFields([[4, 0x02014b50], [2, 20], ...sharedFields(entry, zip.stamp),
    [2, 0], [2, 0], [2, 0], [4, 0], [4, zip.offset]], entry.name);
  zip.parts.push(local, entry.data);
  zip.records.push(record);
  zip.offset += local.length + entry.data.length;
  zip.directory += record.length;
  zip.inflated += entry.size;
}

function zipBlob(zip) {
  const count = zip.records.length;
  const end = packFields([[4, 0x06054b50], [2, 0], [2, 0], [2, count], [2, count],
    [4, zip.directory], [4, zip.offset], [2, 0]], new Uint8Array(0));
  return new Blob([...zip.parts, ...zip.records, end], { type: 'application/zip' });
}
