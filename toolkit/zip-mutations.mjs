// Seeded mutations of a valid archive, aimed where a ZIP reader is fragile:
// its size, offset, count and length fields, its signatures, its ends.
import { random } from './days.mjs';

const EDGES = [0, 1, 2, 21, 22, 29, 30, 45, 46, 0x7f, 0xff, 0x7fff, 0xffff, 0x10000, 0x7fffffff, 0xffffffff];

// Offsets of the fields a reader trusts: [offset, width] pairs.
function fields(buf) {
  const out = [];
  for (let i = 0; i + 4 <= buf.length; i++) {
    const sig = buf.readUInt32LE(i);
    if (sig === 0x06054b50) out.push([i + 8, 2], [i + 10, 2], [i + 12, 4], [i + 16, 4], [i + 20, 2]);
    if (sig === 0x02014b50) out.push([i + 8, 2], [i + 10, 2], [i + 20, 4], [i + 24, 4], [i + 28, 2], [i + 30, 2], [i + 32, 2], [i + 42, 4]);
    if (sig === 0x04034b50) out.push([i + 8, 2], [i + 26, 2], [i + 28, 2]);
  }
  return out.filter(([at, width]) => at + width <= buf.length);
}

function setField(buf, [at, width], value) {
  if (width === 2) buf.writeUInt16LE(value & 0xffff, at);
  else buf.writeUInt32LE(value >>> 0, at);
}

const MUTATORS = [
  function flipBytes(buf, rand) {
    const out = Buffer.from(buf);
    for (let n = 1 + Math.floor(rand() * 4); n > 0; n--) out[Math.floor(rand() * out.length)] = Math.floor(rand() * 256);
    return out;
  },
  function edgeField(buf, rand) {
    const out = Buffer.from(buf);
    const list = fields(out);
    const field = list[Math.floor(rand() * list.length)];
    const value = rand() < 0.7 ? EDGES[Math.floor(rand() * EDGES.length)]
      : rand() < 0.5 ? out.length + Math.floor(rand() * 64) - 32 : Math.floor(rand() * 2 ** 32);
    setField(out, field, value);
    return out;
  },
  function nudgeField(buf, rand) {
    const out = Buffer.from(buf);
    const list = fields(out);
    const field = list[Math.floor(rand() * list.length)];
    const old = field[1] === 2 ? out.readUInt16LE(field[0]) : out.readUInt32LE(field[0]);
    setField(out, field, old + (rand() < 0.5 ? -1 : 1) * (1 + Math.floor(rand() * 3)));
    return out;
  },
  function truncate(buf, rand) {
    return buf.subarray(0, Math.floor(rand() * buf.length));
  },
  function insert(buf, rand) {
    const at = Math.floor(rand() * buf.length);
    const extra = Buffer.from(Array.from({ length: 1 + Math.floor(rand() * 8) }, () => Math.floor(rand() * 256)));
    return Buffer.concat([buf.subarray(0, at), extra, buf.subarray(at)]);
  },
  function remove(buf, rand) {
    const at = Math.floor(rand() * buf.length);
    return Buffer.concat([buf.subarray(0, at), buf.subarray(at + 1 + Math.floor(rand() * 8))]);
  },
  function repeatSlice(buf, rand) {
    const from = Math.floor(rand() * buf.length);
    const to = Math.min(buf.length, from + 1 + Math.floor(rand() * 200));
    const at = Math.floor(rand() * buf.length);
    return Buffer.concat([buf.subarray(0, at), buf.subarray(from, to), buf.subarray(at)]);
  },
];

// `count` mutants of `valid`, the same ones for the same seed; each carries
// the name of the mutation that made it, for the failure message.
export function mutants(valid, count, seed = 1) {
  const rand = random(seed);
  return Array.from({ length: count }, () => {
    const steps = 1 + Math.floor(rand() * 2);
    let buf = valid;
    const names = [];
    for (let s = 0; s < steps; s++) {
      const mutate = MUTATORS[Math.floor(rand() * MUTATORS.length)];
      buf = mutate(buf, rand);
      names.push(mutate.name);
      if (buf.length === 0) break;
    }
    return { bytes: buf, how: names.join('+') };
  });
}
