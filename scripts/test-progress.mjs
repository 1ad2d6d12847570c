// A reporter for node's test runner (`--test-reporter=./scripts/test-progress.mjs`): one row per
// test file as its results come in, with the files done out of the total and the running
// counts, a failure's name and message at once, and one summary line at the end:
//
//   [ 3/42] downloads.test.mjs: 7 passed (41.2 s) · 52 passed, 0 failed so far
//
// The runner reports a file's results in order, after the files before it, so a file is done
// when the first result of another arrives (or the run ends). On a terminal, a status line
// under the rows counts the tests that have ended in any file meanwhile.
import path from "node:path";

const live = Boolean(process.stdout.isTTY);

export default async function* progress(source) {
  const files = new Set();
  const counts = { passed: 0, failed: 0, skipped: 0 };
  let finished = 0;
  let done = 0;
  let current = null; // { file, passed, failed, skipped, ms }
  let status = "";
  const stderr = new Map(); // file → what it wrote to stderr, shown when the file itself fails

  const clear = () => (status ? "\r\x1b[K" : "");
  const withStatus = (text) => {
    if (!live) return text;
    status = `  … ${finished} tests ended, ${done}/${files.size} files reported`;
    return text + status;
  };
  const row = () => {
    done += 1;
    const c = current;
    const parts = [`${c.passed} passed`];
    if (c.failed) parts.push(`${c.failed} failed`);
    if (c.skipped) parts.push(`${c.skipped} skipped`);
    const width = String(files.size).length;
    return `[${String(done).padStart(width)}/${files.size}] ${path.basename(c.file)}: ${parts.join(", ")}` +
      ` (${(c.ms / 1000).toFixed(1)} s) · ${counts.passed} passed, ${counts.failed} failed so far\n`;
  };

  for await (const event of source) {
    const { data } = event;
    const isFile = data?.file && data.name === data.file;
    if (event.type === "test:enqueue" && isFile) {
      files.add(data.file);
      continue;
    }
    if (event.type === "test:stderr" && data?.file) {
      const text = (stderr.get(data.file) ?? "") + data.message;
      stderr.set(data.file, text.slice(-4000));
      continue;
    }
    if (event.type === "test:complete" && !isFile && data.details?.type !== "suite") {
      finished += 1;
      if (live) yield clear() + withStatus("");
      continue;
    }
    if (event.type !== "test:pass" && event.type !== "test:fail") continue;
    // A suite (describe) is counted through its tests; its own failure only says that one of
    // them failed, which its failing test has said already.
    if (data.details?.type === "suite") continue;

    let out = clear();
    if (current && current.file !== data.file) {
      out += row();
      current = null;
    }
    current ??= { file: data.file, passed: 0, failed: 0, skipped: 0, ms: 0 };
    current.ms += data.details?.duration_ms ?? 0;
    if (event.type === "test:fail") {
      current.failed += 1;
      counts.failed += 1;
      const error = data.details?.error;
      const message = String(error?.cause?.message ?? error?.message ?? error ?? "failed");
      const where = isFile ? path.basename(data.file) : `${path.basename(data.file)} › ${data.name}`;
      const said = isFile ? (stderr.get(data.file) ?? "").trimEnd() : "";
      out += `  ✖ ${where}\n${(said || message).replace(/^/gm, "      ")}\n`;
    } else if (data.skip || data.todo) {
      current.skipped += 1;
      counts.skipped += 1;
    } else if (!isFile) {
      current.passed += 1;
      counts.passed += 1;
    }
    yield withStatus(out);
  }
  let out = clear();
  if (current) out += row();
  out += `browser tests: ${counts.passed} passed, ${counts.failed} failed` +
    (counts.skipped ? `, ${counts.skipped} skipped` : "") + ` in ${files.size} files\n`;
  yield out;
}
