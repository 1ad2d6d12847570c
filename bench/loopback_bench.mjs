// The loopback host (`lanternoak-testers --serve`) on a full data folder,
// side by side with `python3 -m http.server` serving the same page files and
// a static JSON file of the snapshot reply's size:
//   - the main script bundle with a browser's Accept-Encoding and with identity;
//   - `snapshot` with a browser's Accept-Encoding against identity;
//   - ten clients polling every 1.5 s for 6 s a round (3 s quick; p99): ours
//     on kept-alive connections, the static server on a fresh connection per
//     poll, since it speaks HTTP/1.0 and closes each one (this favours ours
//     by a connect per poll);
//   - back-to-back small requests on one connection;
//   - Chromium's first contentful paint of the page.
// Each comparison runs ours and the peer alternately through comparison.mjs,
// which prints the figures and the summary line for the table scripts/run-bench
// prints. Nothing is flushed on either side.
import { execFileSync, spawn } from "node:child_process";
import { mkdtemp, readdir, rm, writeFile, cp } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";

import { buildDir, launchBrowser, startLauncher } from "../tests/e2e/harness.mjs";
import { QUICK, compare, comparisons, percentile } from "./comparison.mjs";

const BROWSER_ACCEPT = "gzip, deflate, br, zstd";
const POLL_MS = 1500;
const POLLERS = 10;

const POLL_ROUND_MS = Number(process.env.DORVO_BENCH_POLL_MS ?? (QUICK ? 3000 : 6000));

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

const ms = (run) => async () => (await run()).ms;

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
  const until = Date.now() + POLL_ROUND_MS;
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
  const staticBundle = ms(() => timed(staticServer.origin + bundlePath));
  await compare(
    "script bundle, browser Accept-Encoding vs static server",
    ms(() => timed(launcher.origin + bundlePath, { headers: { "Accept-Encoding": BROWSER_ACCEPT } })),
    staticBundle,
    1.2,
  );
  await compare(
    "script bundle, identity vs static server",
    ms(() => timed(launcher.origin + bundlePath, { headers: { "Accept-Encoding": "identity" } })),
    staticBundle,
    1.2,
  );

  const keep = new http.Agent({ keepAlive: true, maxSockets: 1 });
  await compare(
    "snapshot, browser Accept-Encoding vs identity",
    ms(() => snapshotCall(BROWSER_ACCEPT, keep)),
    ms(() => snapshotCall("identity", keep)),
    1.5,
  );
  await compare(
    "snapshot, identity vs a static file of its size",
    ms(() => snapshotCall("identity", keep)),
    ms(() => timed(`${staticServer.origin}/snapshot.json`)),
  );
  await compare(
    "small file back to back on one connection vs static server",
    ms(() => timed(`${launcher.origin}/robots.txt`, { agent: keep })),
    ms(() => timed(`${staticServer.origin}/robots.txt`)),
    1.2,
  );
  keep.destroy();

  // A round: ten pollers for POLL_ROUND_MS, its figure their p99.
  const ownAgent = new http.Agent({ keepAlive: true });
  const staticAgent = new http.Agent({ keepAlive: true });
  const pollRound = (poll) => async () => percentile(await pollers(POLLERS, poll), 99);
  await compare(
    `ten pollers every 1.5 s for ${POLL_ROUND_MS / 1000} s, p99, vs static server`,
    pollRound(() => snapshotCall(BROWSER_ACCEPT, ownAgent)),
    pollRound(() =>
      timed(`${staticServer.origin}/snapshot.json`, { agent: staticAgent, headers: { "Accept-Encoding": BROWSER_ACCEPT } }),
    ),
    2,
    { minPairs: 5, minMs: 0 },
  );
  ownAgent.destroy();
  staticAgent.destroy();

  const browser = await launchBrowser();
  try {
    await compare(
      "Chromium first contentful paint vs static server",
      () => firstContentfulPaint(browser, launcher.url),
      () => firstContentfulPaint(browser, `${staticServer.origin}/`),
      1.2,
      { minPairs: QUICK ? 5 : 9, minMs: 0 },
    );
  } finally {
    await browser.close();
  }
} finally {
  await launcher?.stop();
  await staticServer?.stop();
  await rm(root, { recursive: true, force: true });
}
// A figure over its bound is reported, not failed: a loaded machine moves them.
console.log(comparisons.failed ? `${comparisons.failed} comparison(s) over their bound` : "every comparison within its bound");
