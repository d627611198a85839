// The crash runs' figure: for each operation its length, how many kills, at which moments of it
// (as fractions of its length, counted by tenths) and how many broke an invariant.
export function figureOf(results) {
  const lines = ['operation              whole     kills  moments by tenth of its length (0.0–0.1 … 0.9–1.0)   broken'];
  for (const { name, ms, kills } of results) {
    const tenths = Array(10).fill(0);
    for (const { fraction } of kills) tenths[Math.min(9, Math.floor(fraction * 10))]++;
    const broken = kills.filter((kill) => kill.faults.length).length;
    lines.push(`${name.padEnd(22)} ${(ms / 1000).toFixed(2).padStart(6)} s ${String(kills.length).padStart(6)}  `
      + `${tenths.map((n) => String(n).padStart(3)).join(' ').padEnd(50)} ${String(broken).padStart(6)}`);
  }
  const total = results.reduce((n, r) => n + r.kills.length, 0);
  const broken = results.reduce((n, r) => n + r.kills.filter((kill) => kill.faults.length).length, 0);
  lines.push(`${total} kills, ${broken} broke an invariant`);
  return { text: lines.join('\n'), total, broken };
}
