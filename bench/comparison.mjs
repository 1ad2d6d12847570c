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

const milliseconds = (value) => `${value.toFixed(2)} ms`;
// The lowest and highest of `values`, their unit written once: "0.95-1.10x", "12.40-12.90 ms".
function range(values, text) {
  const low = text(Math.min(...values));
  const high = text(Math.max(...values));
  const unit = high.includes(" ") ? high.slice(high.indexOf(" ")) : high.slice(-1);
  return `${low.endsWith(unit) ? low.slice(0, -unit.length) : low}-${high}`;
}

// The min / median / max row of one side, each figure written by `text`.
const row = (side, values, text) =>
  `  ${side.padEnd(6)} ${[Math.min(...values), median(values), Math.max(...values)].map((v) => text(v).padStart(14)).join(" ")}`;

function summary(what, ours, peer, ratio, boundText, met, spread) {
  console.log(["RATIO", what, ours, peer, ratio, boundText, met, spread].join("\t"));
}

// Each judged figure over its bound is counted here; a benchmark reports it, never fails on it.
function judged(met) {
  if (met === "not met") comparisons.failed += 1;
  return met;
}

/**
 * The printout and summary line of pairs measured elsewhere (ours[i] beside peer[i]): `text`
 * writes a figure in its unit, `bound` is judged on the median ratio, `kind` names how the
 * pairs ran ("interleaved", "simultaneous").
 */
export function reportPairs(what, ours, peer, bound, { text = milliseconds, kind = "interleaved" } = {}) {
  console.log(`-- ${what}`);
  // Two sides that both gave nothing are alike.
  const ratios = ours.map((x, i) => (x === 0 && peer[i] === 0 ? 1 : x / peer[i]));
  const ratioText = (r) => (Number.isFinite(r) ? `${r.toFixed(2)}x` : "infx");
  console.log(`  ${ratios.length} ${kind} pairs ${["min", "median", "max"].map((h) => h.padStart(14)).join(" ")}`);
  console.log(row("ours", ours, text));
  console.log(row("peer", peer, text));
  console.log(row("ratio", ratios, ratioText));
  const ratio = median(ratios);
  const met = judged(bound === undefined ? "-" : ratio <= bound ? "met" : "not met");
  const boundText = bound === undefined ? "none" : `<= ${bound.toFixed(2)}x`;
  console.log(`  bound ${boundText}: ${met}`);
  summary(what, text(median(ours)), text(median(peer)), ratioText(ratio), boundText, met, range(ratios, ratioText));
}

/**
 * Like reportPairs, for a figure whose bound is how far ours may lie above the peer (in the
 * figure's own unit, as `text` writes it), judged on the median of the per-pair differences.
 */
export function reportDifference(what, ours, peer, bound, { text, kind = "interleaved" }) {
  console.log(`-- ${what}`);
  const differences = ours.map((x, i) => x - peer[i]);
  // A difference too small for `text` to show has no sign of its own.
  const differenceText = (d) => {
    const size = text(Math.abs(d));
    return `${d < 0 && size !== text(0) ? "-" : "+"}${size}`;
  };
  console.log(`  ${differences.length} ${kind} pairs ${["min", "median", "max"].map((h) => h.padStart(14)).join(" ")}`);
  console.log(row("ours", ours, text));
  console.log(row("peer", peer, text));
  console.log(row("diff", differences, differenceText));
  const difference = median(differences);
  const met = judged(difference <= bound ? "met" : "not met");
  const boundText = `ours <= peer ${differenceText(bound)}`;
  console.log(`  bound ${boundText}: ${met}`);
  summary(what, text(median(ours)), text(median(peer)), differenceText(difference), boundText, met,
    range(differences, differenceText));
}

/** A figure without a peer: the median of `values`, judged against `atMost` (none: unbounded). */
export function reportFigure(what, values, { text = milliseconds, atMost } = {}) {
  console.log(`-- ${what}`);
  console.log(`  ${values.length} samples ${["min", "median", "max"].map((h) => h.padStart(14)).join(" ")}`);
  console.log(row("ours", values, text));
  const met = judged(atMost === undefined ? "-" : median(values) <= atMost ? "met" : "not met");
  const boundText = atMost === undefined ? "none" : `ours <= ${text(atMost)}`;
  console.log(`  bound ${boundText}: ${met}`);
  summary(what, text(median(values)), "-", "-", boundText, met, range(values, text));
}

// `ours` and `peer` each run one round and resolve with its milliseconds; resolves with both
// sides' milliseconds of the timed pairs.
export async function compare(
  what,
  ours,
  peer,
  bound,
  { minPairs = 5, minMs = 2000, maxPairs = 300, together = false } = {},
) {
  const pair = together ? () => Promise.all([ours(), peer()]) : async () => [await ours(), await peer()];
  await pair();
  const a = [];
  const b = [];
  let total = 0;
  while (a.length < minPairs || (total < minMs && a.length < maxPairs)) {
    const [x, y] = await pair();
    a.push(x);
    b.push(y);
    total += x + y;
  }
  reportPairs(what, a, b, bound, { kind: together ? "simultaneous" : "interleaved" });
  return { ours: a, peer: b };
}
