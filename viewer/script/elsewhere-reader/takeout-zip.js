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

// An entry's data as a stream of its inflated bytes.
async function entryStream(file, entry) {
  const head = entry.local + 30 <= file.size ? await bytesOf(file, entry.local, entry.local + 30) : null;
  if (!head || head.getUint32(0, true) !== 0x04034b50) throw new Error(ZIP_ENTRY_BROKEN);
  const start = entry.local + 30 + head.getUint16(26, true) + head.getUint16(28, true);
  if (start + entry.packed > file.size) throw new Error(ZIP_ENTRY_BROKEN);
  const data = file.slice(start, start + entry.packed).stream();
  if (entry.method === 8) return data.pipeThrough(new DecompressionStream('deflate-raw'));
  if (entry.method === 0 && entry.packed === entry.size) return data;
  throw new Error(ZIP_UNSUPPORTED);
}

async function bytesOf(file, from, to) {
  try {
    return new DataView(await file.slice(from, to).arrayBuffer());
  } catch {
    throw new Error(FILE_UNREADABLE);
  }
}
