// A small ZIP writer for test fixtures. It writes ordinary archives (stored or
// deflated entries, comments, extra fields, data descriptors) and lets a test
// override any field it writes, so each broken fixture shows exactly its fault.
import { deflateRawSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export const bytes = (value) => (typeof value === 'string' ? Buffer.from(value, 'utf8') : Buffer.from(value ?? []));

const pick = (override, value) => (override === undefined ? value : override);

// Entry fields (all optional but name):
//   name, data            text or bytes
//   store                 write the data as it is (method 0) instead of deflating it
//   raw                   the compressed bytes to write, as they are (e.g. a damaged deflate stream)
//   method, size, compressedSize, localOffset, crc, flags, cdSignature, localSignature,
//   nameLength, extraLength, commentLength        overrides of the central directory record
//   extra, comment        central directory extra field and entry comment (bytes)
//   localName, localExtra local header name and extra field (default: the name, nothing)
//   descriptor            sizes and CRC left zero in the local header and written after the data
//   sameDataAs            index of an earlier entry whose local header this record points at
function localPart(entry, offset) {
  const data = bytes(entry.data);
  const compressed = entry.raw !== undefined ? bytes(entry.raw) : entry.store ? data : deflateRawSync(data);
  const facts = {
    method: entry.store ? 0 : 8, crc: crc32(data), size: data.length, compressedSize: compressed.length,
    flags: (entry.descriptor ? 0x0008 : 0) | 0x0800, offset,
  };
  const name = bytes(entry.localName ?? entry.name);
  const extra = bytes(entry.localExtra);
  const head = Buffer.alloc(30);
  head.writeUInt32LE(pick(entry.localSignature, 0x04034b50), 0);
  head.writeUInt16LE(20, 4);
  head.writeUInt16LE(facts.flags, 6);
  head.writeUInt16LE(facts.method, 8);
  head.writeUInt32LE(0x58210000, 10); // 2024-01-01 00:00 DOS time; never read
  head.writeUInt32LE(entry.descriptor ? 0 : facts.crc, 14);
  head.writeUInt32LE(entry.descriptor ? 0 : facts.compressedSize, 18);
  head.writeUInt32LE(entry.descriptor ? 0 : facts.size, 22);
  head.writeUInt16LE(name.length, 26);
  head.writeUInt16LE(extra.length, 28);
  const parts = [head, name, extra, compressed];
  if (entry.descriptor) {
    const tail = Buffer.alloc(16);
    tail.writeUInt32LE(0x08074b50, 0);
    tail.writeUInt32LE(facts.crc, 4);
    tail.writeUInt32LE(facts.compressedSize, 8);
    tail.writeUInt32LE(facts.size, 12);
    parts.push(tail);
  }
  return { bytes: Buffer.concat(parts), facts };
}

// ZIP64's extra field: sizes and the local header's place as 64-bit numbers.
function zip64Extra(facts) {
  const extra = Buffer.alloc(28);
  extra.writeUInt16LE(0x0001, 0);
  extra.writeUInt16LE(24, 2);
  extra.writeBigUInt64LE(BigInt(facts.size), 4);
  extra.writeBigUInt64LE(BigInt(facts.compressedSize), 12);
  extra.writeBigUInt64LE(BigInt(facts.offset), 20);
  return extra;
}

function centralRecord(entry, facts, wide) {
  const name = bytes(entry.name);
  const extra = wide ? Buffer.concat([zip64Extra(facts), bytes(entry.extra)]) : bytes(entry.extra);
  // A ZIP64 record leaves these at 0xFFFFFFFF and gives them in its extra field.
  if (wide) facts = { ...facts, size: 0xffffffff, compressedSize: 0xffffffff, offset: 0xffffffff };
  const comment = bytes(entry.comment);
  const head = Buffer.alloc(46);
  head.writeUInt32LE(pick(entry.cdSignature, 0x02014b50), 0);
  head.writeUInt16LE(0x031e, 4);
  head.writeUInt16LE(20, 6);
  head.writeUInt16LE(pick(entry.flags, facts.flags), 8);
  head.writeUInt16LE(pick(entry.method, facts.method), 10);
  head.writeUInt32LE(0x58210000, 12);
  head.writeUInt32LE(pick(entry.crc, facts.crc), 16);
  head.writeUInt32LE(pick(entry.compressedSize, facts.compressedSize), 20);
  head.writeUInt32LE(pick(entry.size, facts.size), 24);
  head.writeUInt16LE(pick(entry.nameLength, name.length), 28);
  head.writeUInt16LE(pick(entry.extraLength, extra.length), 30);
  head.writeUInt16LE(pick(entry.commentLength, comment.length), 32);
  head.writeUInt32LE(pick(entry.localOffset, facts.offset), 42);
  return Buffer.concat([head, name, extra, comment]);
}

// Archive options: comment (bytes), prefix (bytes before the first entry),
// totalSize (pad the prefix so the file is exactly this long), append (bytes
// after the end record), and overrides of the end record: count, cdOffset,
// commentLength, endSignature. zip64 writes ZIP64 central records (their sizes
// and places in extra fields) and ZIP64 end records; gap counts that many bytes,
// not written, before the archive (so a test can place it far into a large file).
function zip64End(count, centralLength, centralAt) {
  const record = Buffer.alloc(56 + 20);
  record.writeUInt32LE(0x06064b50, 0);
  record.writeBigUInt64LE(44n, 4);
  record.writeUInt16LE(45, 12);
  record.writeUInt16LE(45, 14);
  record.writeBigUInt64LE(BigInt(count), 24);
  record.writeBigUInt64LE(BigInt(count), 32);
  record.writeBigUInt64LE(BigInt(centralLength), 40);
  record.writeBigUInt64LE(BigInt(centralAt), 48);
  // The locator, right before the end record, says where the record above stands.
  record.writeUInt32LE(0x07064b50, 56);
  record.writeBigUInt64LE(BigInt(centralAt + centralLength), 64);
  record.writeUInt32LE(1, 72);
  return record;
}

export function zip(entries, options = {}) {
  const locals = [];
  const facts = [];
  let offset = 0;
  for (const entry of entries) {
    if (entry.sameDataAs !== undefined) {
      facts.push(facts[entry.sameDataAs]);
      continue;
    }
    const part = localPart(entry, offset);
    locals.push(part.bytes);
    facts.push(part.facts);
    offset += part.bytes.length;
  }
  const comment = bytes(options.comment);
  const append = bytes(options.append);
  const wide = Boolean(options.zip64);
  const gap = options.gap ?? 0;
  const centralLength = entries.reduce((n, e) => n + 46 + (wide ? 28 : 0) + bytes(e.name).length + bytes(e.extra).length
    + bytes(e.comment).length, 0);
  const prefix = options.totalSize === undefined ? bytes(options.prefix)
    : Buffer.alloc(options.totalSize - offset - centralLength - 22 - comment.length - append.length - (wide ? 76 : 0));
  // Offsets count from the start of the file, so a prefix moves every one of them.
  for (const f of new Set(facts)) f.offset += gap + prefix.length;
  const central = Buffer.concat(entries.map((entry, i) => centralRecord(entry, facts[i], wide)));
  const centralAt = pick(options.cdOffset, gap + prefix.length + offset);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(pick(options.endSignature, 0x06054b50), 0);
  end.writeUInt16LE(wide ? 0xffff : pick(options.count, entries.length), 8);
  end.writeUInt16LE(wide ? 0xffff : pick(options.count, entries.length), 10);
  end.writeUInt32LE(wide ? 0xffffffff : central.length, 12);
  end.writeUInt32LE(wide ? 0xffffffff : centralAt, 16);
  end.writeUInt16LE(pick(options.commentLength, comment.length), 20);
  const wideEnd = wide ? [zip64End(pick(options.count, entries.length), central.length, centralAt)] : [];
  return Buffer.concat([prefix, ...locals, central, ...wideEnd, end, comment, append]);
}
