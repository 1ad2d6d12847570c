// The loopback host (`lanternoak-testers --serve`) on a full data folder,
// side by side with `python3 -m http.server` serving the same page files and
// a static JSON file of the snapshot reply's size:
//   - the main script bundle with a browser's Accept-Encoding and with identity;
//   - `snapshot` with a browser's Accept-Encoding against identity;
//   - ten kept-alive clients polling every 1.5 s for 20 s (p50, p99);
//   - back-to-back small requests on one connection;
//   - Chromium's first contentful paint of the page.
// Each line prints the two figures and their ratio with the bound it must meet.
import { execFileSync, spawn } from "node:child_process";
import { mkdtemp, readdir, rm, writeFile, cp } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";

import { buildDir, launchBrowser, startLauncher } from "../tests/e2e/harness.mjs";

const BROWSER_ACCEPT = "gzip, deflate, br, zstd";
const POLL_MS = 1500;
const POLL_FOR_MS = Number(process.env.DORVO_BENCH_POLL_MS ?? 20000);
const POLLERS = 10;

let failed = 0;
function compare(label, ours, theirs, bound, unit = "ms") {
  const ratio = ours / theirs;
  const ok = ratio <= bound;
  if (!ok) failed += 1;
  console.log(
    `${label.padEnd(58)} ${ours.toFixed(2).padStart(9)} ${unit} vs ${theirs.toFixed(2).padStart(9)} ${unit}` +
      `  ratio ${ratio.toFixed(2)} (bound ${bound})${ok ? "" : "  OVER"}`,
  );
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}
const median = (values) => percentile(values, 50);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One request; resolves with the time to the last body byte and the body size.
function timed(url, { method = "GET", headers = {}, body, agent = false } = {}) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const req = http.request(url, { method, headers, agent }, (res) => {
      let bytes = 0;
      res.on("data", (d) => (bytes += d.length));
      res.on("end", () => {
        if (res.statusCode !== 200) return reject(new Error(`${url}: status ${res.statusCode}`));
        resolve({ ms: Number(process.hrtime.bigint() - started) / 1e6, bytes, encoding: res.headers["content-encoding"] });
      });
    });
    req.on("error", reject);
    if (body !== undefined) req.end(body);
    else req.end();
  });
}

async function repeat(times, run) {
  const runs = [];
  for (let i = 0; i < times; i += 1) runs.push((await run()).ms);
  return runs;
}

async function startStaticServer(folder) {
  const child = spawn("python3", ["-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder], {
    // Its request log goes to stderr; a pipe nobody reads would fill and stall it.
    stdio: ["ignore", "pipe", "ignore"],
  });
  const port = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/port (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    child.on("exit", (code) => reject(new Error(`http.server ended with ${code}`)));
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    stop: () =>
      new Promise((resolve) => {
        child.once("exit", resolve);
        child.kill("SIGTERM");
      }),
  };
}

// `clients` pollers started evenly over one interval, each calling `poll`
// every POLL_MS (a tick that finds its previous call pending is skipped).
async function pollers(clients, poll) {
  const latencies = [];
  const until = Date.now() + POLL_FOR_MS;
  await Promise.all(
    Array.from({ length: clients }, async (_, i) => {
      await sleep((i * POLL_MS) / clients);
      let next = Date.now();
      while (next < until) {
        latencies.push((await poll()).ms);
        next += POLL_MS;
        while (next < Date.now()) next += POLL_MS;
        await sleep(next - Date.now());
      }
    }),
  );
  return latencies;
}

async function firstContentfulPaint(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 840 } });
  const page = await context.newPage();
  // The paint is what counts; the page's later images do not.
  await page.goto(url, { waitUntil: "commit", timeout: 60000 });
  const fcp = await page.evaluate(
    () =>
      new Promise((resolve) => {
        new PerformanceObserver((list) => {
          const paint = list.getEntries().find((e) => e.name === "first-contentful-paint");
          if (paint) resolve(paint.startTime);
        }).observe({ type: "paint", buffered: true });
      }),
  );
  await context.close();
  return fcp;
}

const root = await mkdtemp(path.join(os.tmpdir(), "dorvo-loopback-bench-"));
let launcher;
let staticServer;
try {
  const appData = path.join(root, "appdata");
  execFileSync(path.join(buildDir, "bench", "tools", "full_data_folder"), [appData]);
  launcher = await startLauncher({ appData, timeoutMs: 60000 });
  const ipc = `${launcher.origin}/ipc/snapshot`;
  const snapshotCall = (acceptEncoding, agent = false) =>
    timed(ipc, {
      method: "POST",
      agent,
      headers: {
        Authorization: `Bearer ${launcher.token}`,
        "Content-Type": "application/json",
        "Accept-Encoding": acceptEncoding,
      },
      body: JSON.stringify({ includeReleases: false }),
    });

  // The same files as the asset table, and a static file of the reply's size.
  const site = path.join(root, "site");
  await cp(path.join(buildDir, "ui-dist"), site, { recursive: true });
  const reply = await snapshotCall("identity");
  await writeFile(path.join(site, "snapshot.json"), JSON.stringify("x".repeat(reply.bytes - 2)));
  staticServer = await startStaticServer(site);
  const bundle = (await readdir(path.join(site, "assets"))).find((f) => /^index-.*\.js$/.test(f));
  console.log(`data: full folder; snapshot reply ${reply.bytes} bytes; bundle /assets/${bundle}`);

  // Fresh connections for both: the static server closes each one (HTTP/1.0).
  const bundlePath = `/assets/${bundle}`;
  await repeat(5, () => timed(launcher.origin + bundlePath, { headers: { "Accept-Encoding": BROWSER_ACCEPT } }));
  const staticBundle = median(await repeat(60, () => timed(staticServer.origin + bundlePath)));
  const brBundle = median(
    await repeat(60, () => timed(launcher.origin + bundlePath, { headers: { "Accept-Encoding": BROWSER_ACCEPT } })),
  );
  const plainBundle = median(
    await repeat(60, () => timed(launcher.origin + bundlePath, { headers: { "Accept-Encoding": "identity" } })),
  );
  compare("script bundle, browser Accept-Encoding (median)", brBundle, staticBundle, 1.2);
  compare("script bundle, identity (median)", plainBundle, staticBundle, 1.2);

  const keep = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const identitySnapshot = median(await repeat(20, () => snapshotCall("identity", keep)));
  const browserSnapshot = median(await repeat(20, () => snapshotCall(BROWSER_ACCEPT, keep)));
  compare("snapshot, browser Accept-Encoding vs identity (median)", browserSnapshot, identitySnapshot, 1.5);
  const staticFile = median(await repeat(20, () => timed(`${staticServer.origin}/snapshot.json`)));
  console.log(`${"  (static file of the same size, median)".padEnd(58)} ${staticFile.toFixed(2).padStart(9)} ms`);

  const backToBack = median(await repeat(200, () => timed(`${launcher.origin}/robots.txt`, { agent: keep })));
  const staticSmall = median(await repeat(200, () => timed(`${staticServer.origin}/robots.txt`)));
  compare("small file back to back on one connection (median)", backToBack, staticSmall, 1.2);
  keep.destroy();

  const ownAgent = new http.Agent({ keepAlive: true });
  const ours = await pollers(POLLERS, () => snapshotCall(BROWSER_ACCEPT, ownAgent));
  ownAgent.destroy();
  const staticAgent = new http.Agent({ keepAlive: true });
  const theirs = await pollers(POLLERS, () =>
    timed(`${staticServer.origin}/snapshot.json`, { agent: staticAgent, headers: { "Accept-Encoding": BROWSER_ACCEPT } }),
  );
  staticAgent.destroy();
  console.log(`${"  ten pollers, p50".padEnd(58)} ${median(ours).toFixed(2).padStart(9)} ms vs ${median(theirs).toFixed(2).padStart(9)} ms`);
  compare(`ten pollers every 1.5 s for ${POLL_FOR_MS / 1000} s, p99 (${ours.length} polls)`, percentile(ours, 99), percentile(theirs, 99), 2);

  const browser = await launchBrowser();
  try {
    await firstContentfulPaint(browser, launcher.url);
    await firstContentfulPaint(browser, `${staticServer.origin}/`);
    const ourPaint = [];
    const theirPaint = [];
    for (let i = 0; i < 9; i += 1) {
      ourPaint.push(await firstContentfulPaint(browser, launcher.url));
      theirPaint.push(await firstContentfulPaint(browser, `${staticServer.origin}/`));
    }
    compare("Chromium first contentful paint (median of 9)", median(ourPaint), median(theirPaint), 1.2);
  } finally {
    await browser.close();
  }
} finally {
  await launcher?.stop();
  await staticServer?.stop();
  await rm(root, { recursive: true, force: true });
}
// A figure over its bound is reported, not failed: a loaded machine moves them.
console.log(failed ? `${failed} comparison(s) over their bound` : "every comparison within its bound");
