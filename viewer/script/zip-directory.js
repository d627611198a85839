/* ---- the ZIP directory ---- */

// What both readers of ZIP files walk: the end record, then the central directory's entries.
// The record archive is read in memory, the Takeout ZIP from slices of its file.

const END_SEARCH = 65557;                   // end record (22) + longest comment (65,535)

// CRC-32 as ZIP uses it (reflected polynomial 0xEDB88320), one entry per byte value.
const CRC_TABLE = Int32Array.from({ length: 256 }, (_, n) => {
  for (let k = 0; k < 8; k++) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
  return n;
});

// The running CRC-32 `c` (begun at -1, ended by crcValue) over `bytes` too.
function crcOver(c, bytes) {
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return c;
}

function crcValue(c) {
  return (c ^ -1) >>> 0;
}

function crc32(bytes) {
  return crcValue(crcOver(-1, bytes));
}

// The end record must end exactly at the end of the bytes, comment included: where it starts in
// `view`, or -1.
function endRecordAt(view) {
  const length = view.byteLength;
  for (let p = length - 22; p >= Math.max(0, length - END_SEARCH); p--) {
    if (view.getUint32(p, true) === 0x06054b50 && p + 22 + view.getUint16(p + 20, true) === length) return p;
  }
  return -1;
}

// The entries of a central directory that begins `bytes`, each with its name, method, CRC-32, sizes
// and local header's place, widened from ZIP64 extra fields; `names` decodes the names. Every record's
// fixed part lies before `limit`, its name and extra field within `bytes`.
function directoryEntries(bytes, total, names = new TextDecoder(), limit = bytes.byteLength) {
  const entries = [];
  let cursor = 0;
  for (let k = 0; k < total; k++) {
    if (cursor + 46 > limit || bytes.getUint32(cursor, true) !== 0x02014b50) throw new Error(ZIP_LIST_BROKEN);
    const nameLength = bytes.getUint16(cursor + 28, true);
    const extraLength = bytes.getUint16(cursor + 30, true);
    // Only a comment may run past the end (the next record, if any, is then not found).
    if (cursor + 46 + nameLength + extraLength > bytes.byteLength) throw new Error(ZIP_LIST_BROKEN);
    const next = cursor + 46 + nameLength + extraLength + bytes.getUint16(cursor + 32, true);
    const entry = {
      name: names.decode(new Uint8Array(bytes.buffer, bytes.byteOffset + cursor + 46, nameLength)),
      method: bytes.getUint16(cursor + 10, true), crc: bytes.getUint32(cursor + 16, true), packed: bytes.getUint32(cursor + 20, true),
      size: bytes.getUint32(cursor + 24, true), local: bytes.getUint32(cursor + 42, true),
    };
    widen(entry, bytes, cursor + 46 + nameLength, extraLength);
    entries.push(entry);
    cursor = next;
  }
  return entries;
}

// A ZIP64 extra field holds, in this order, each of size, packed size and local header's place
// that the record itself leaves at 0xFFFFFFFF.
function widen(entry, bytes, at, length) {
  for (let p = at; p + 4 <= at + length; p += 4 + bytes.getUint16(p + 2, true)) {
    if (bytes.getUint16(p, true) !== 0x0001) continue;
    let q = p + 4;
    const end = q + bytes.getUint16(p + 2, true);
    for (const key of ['size', 'packed', 'local']) {
      if (entry[key] !== 0xffffffff) continue;
      if (q + 8 > end || end > at + length) throw new Error(ZIP_LIST_BROKEN);
      entry[key] = u64(bytes, q);
      q += 8;
    }
  }
}

function u64(view, at) {
  return view.getUint32(at, true) + view.getUint32(at + 4, true) * 4294967296;
}
