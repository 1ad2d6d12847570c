// The interleaved comparison the Node benchmarks print their figures through:
// ours and the peer run alternately (one untimed round of each first, then at
// least five pairs, more while the rounds are short), and it prints min /
// median / max of both sides and of the per-pair ratio, the bound judged on
// the median ratio, and one summary line
// (RATIO<TAB>what<TAB>ours<TAB>peer<TAB>ratio<TAB>bound<TAB>met<TAB>spread) for
// the table scripts/run-bench prints.
//
// `together` runs the two rounds of a pair at the same moment instead of one
// after the other: for sides that each measure their own process's own
// clock (a page's main-thread time in a browser of its own), where the
// other side's work lands on neither, and whose rounds are mostly waiting.

export const QUICK = Boolean(process.env.BENCH_QUICK) && process.env.BENCH_QUICK !== "0";

export function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}
export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

export const comparisons = { failed: 0 };

// `ours` and `peer` each run one round and resolve with its milliseconds.
export async function compare(
  what,
  ours,
  peer,
  bound,
  { minPairs = 5, minMs = 2000, maxPairs = 300, together = false } = {},
) {
  console.log(`-- ${what}`);
  const pair = together ? () => Promise.all([ours(), peer()]) : async () => [await ours(), await peer()];
  await pair();
  const a = [];
  const b = [];
  const ratios = [];
  let total = 0;
  while (ratios.length < minPairs || (total < minMs && ratios.length < maxPairs)) {
    const [x, y] = await pair();
    a.push(x);
    b.push(y);
    ratios.push(x / y);
    total += x + y;
  }
  const row = (side, values, unit = " ms") =>
    `  ${side.padEnd(6)} ${[Math.min(...values), median(values), Math.max(...values)]
      .map((v) => (v.toFixed(2) + unit).padStart(14))
      .join(" ")}`;
  console.log(`  ${ratios.length} ${together ? "simultaneous" : "interleaved"} pairs ${["min", "median", "max"].map((h) => h.padStart(14)).join(" ")}`);
  console.log(row("ours", a));
  console.log(row("peer", b));
  console.log(row("ratio", ratios, "x"));
  const ratio = median(ratios);
  const met = bound === undefined ? "-" : ratio <= bound ? "met" : "not met";
  if (met === "not met") comparisons.failed += 1;
  const boundText = bound === undefined ? "none" : `<= ${bound.toFixed(2)}x`;
  console.log(`  bound ${boundText}: ${met}`);
  console.log(
    ["RATIO", what, `${median(a).toFixed(2)} ms`, `${median(b).toFixed(2)} ms`, `${ratio.toFixed(2)}x`, boundText, met,
      `${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}x`].join("\t"),
  );
}

