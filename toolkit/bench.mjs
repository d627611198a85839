// What the benchmarks share in reading their figures: the median of a run's
// rounds, and the targets each figure is checked against.

export const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// A benchmark's targets: check(value, limit) (or atLeast(value, target)) answers the verdict
// printed beside a figure and remembers a miss; `met` says whether every figure checked so far met its target.
export function targets() {
  let met = true;
  return {
    check(value, limit) {
      const ok = value <= limit;
      met &&= ok;
      return `(target <= ${limit}: ${ok ? 'met' : 'MISSED'})`;
    },
    // A figure that must reach its target instead: a speed, a share.
    atLeast(value, target) {
      const ok = value >= target;
      met &&= ok;
      return `(target >= ${target}: ${ok ? 'met' : 'MISSED'})`;
    },
    get met() {
      return met;
    },
  };
}
