// Browser test kit: starts the built launcher with `--serve` against a data
// folder of its own, and drives it through its command endpoint or through
// Debian's Chromium (playwright-core from ui/node_modules).
//
//   const launcher = await startLauncher({ dialogAnswers: ["/tmp/a.png", null] });
//   const state = await launcher.call("snapshot", { includeReleases: false });
//   const { page } = await openPage(launcher);
//   ...
//   await launcher.stop();
import { execFileSync, spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, "../..");
export const buildDir = path.resolve(process.env.DORVO_BUILD_DIR ?? path.join(repoRoot, "build"));
export const launcherPath = path.join(buildDir, "lanternoak-testers");

const requireFromUi = createRequire(path.join(repoRoot, "ui", "package.json"));

// The bound of every wait in these tests. A test waits for an event or a state, never for a time;
// this only ends a run whose awaited state never comes, and stays far above what a loaded
// two-core machine needs (Playwright's own waits get it too, through `guardWaits`).
export const HANG_GUARD_MS = 180000;

// Gives a browser context's waits, clicks and navigations the hang guard as their bound.
export function guardWaits(context) {
  context.setDefaultTimeout(HANG_GUARD_MS);
  context.setDefaultNavigationTimeout(HANG_GUARD_MS);
  return context;
}

// A host mapping that sends nothing anywhere (see startLauncher).
export const NO_OUTSIDE_HOSTS = "outside.invalid:443:127.0.0.1:9";

export const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

// A failure answer of a command: `message` is the core's text.
export class CommandError extends Error {
  constructor(message, status) {
    super(message);
    this.status = status;
  }
}

// Starts `lanternoak-testers --serve` with its own APPDATA (made here unless
// given) and, when `dialogAnswers` is an array, a DORVO_DIALOG_ANSWERS file
// holding it. `command` goes before the launcher's path (a program that
// sets a limit and then runs it, e.g. prlimit). Resolves once the launcher
// has printed its address.
export async function startLauncher({ appData, dialogAnswers, env = {}, port, command = [], timeoutMs = HANG_GUARD_MS } = {}) {
  const ownFolder = !appData;
  const root = await mkdtemp(path.join(os.tmpdir(), "dorvo-e2e-"));
  appData ??= path.join(root, "appdata");
  // Nothing a test starts reaches the internet: with a host mapping in force the launcher refuses
  // every host that is not mapped, so a test that maps none gets a mapping to nowhere.
  const childEnv = { DORVO_CONNECT_TO: NO_OUTSIDE_HOSTS, ...process.env, APPDATA: appData, ...env };
  delete childEnv.DISPLAY;
  delete childEnv.WAYLAND_DISPLAY;
  let answersFile;
  if (Array.isArray(dialogAnswers)) {
    answersFile = path.join(root, "dialog-answers.json");
    await writeFile(answersFile, JSON.stringify(dialogAnswers));
    childEnv.DORVO_DIALOG_ANSWERS = answersFile;
  }
  const args = ["--serve"];
  if (port) args.push("--port", String(port));
  const [file, ...prefix] = [...command, launcherPath];
  const child = spawn(file, [...prefix, ...args], { env: childEnv, stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const url = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`launcher did not start in time\n${stderr}`)), timeoutMs);
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/^Serving on (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)\n/m);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`launcher ended with ${code} before serving\n${stderr}`));
    });
  });
  const parsed = new URL(url);
  const origin = parsed.origin;
  const token = parsed.searchParams.get("token");

  // Raw call: { status, body } with the body parsed as JSON when it is JSON.
  async function request(command, args = {}, headers = {}) {
    const res = await fetch(`${origin}/ipc/${command}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, ...headers },
      body: typeof args === "string" ? args : JSON.stringify(args),
    });
    const text = await res.text();
    let body = text;
    try {
      body = JSON.parse(text);
    } catch {}
    return { status: res.status, body, headers: res.headers };
  }

  // A command's reply, or a thrown CommandError with the failure text.
  async function call(command, args = {}) {
    const { status, body } = await request(command, args);
    if (status === 200) return body;
    throw new CommandError(typeof body === "string" ? body : JSON.stringify(body), status);
  }

  async function setDialogAnswers(answers) {
    if (!answersFile) throw new Error("start the launcher with dialogAnswers to script dialogs");
    await writeFile(answersFile, JSON.stringify(answers));
  }

  async function stop() {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
      await ended;
      clearTimeout(timer);
    }
    if (ownFolder) await rm(root, { recursive: true, force: true });
  }

  return { url, origin, token, appData, process: child, request, call, setDialogAnswers, stop, stderr: () => stderr };
}

export async function launchBrowser() {
  const { chromium } = requireFromUi("playwright-core");
  return chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: CHROMIUM_FLAGS });
}

// A fresh browser with the launcher's page open (its URL carries the token).
export async function openPage(launcher, { browser } = {}) {
  const ownBrowser = !browser;
  browser ??= await launchBrowser();
  const context = guardWaits(await browser.newContext({ viewport: { width: 1280, height: 840 } }));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => isRefusedPictureFetch(e?.message ?? e?.text ?? String(e)) || errors.push(e));
  const response = await page.goto(launcher.url);
  return {
    browser,
    context,
    page,
    response,
    errors,
    async close() {
      await context.close();
      if (ownBrowser) await browser.close();
    },
  };
}

// The environment that sends a launcher's GitHub hosts to `server` on
// 127.0.0.1 and trusts the test CA made in `caFolder` (makeTestCertificates).
export function fakeGithubEnv(server, caFolder) {
  const port = server.address().port;
  return {
    DORVO_CONNECT_TO: `api.github.com:443:127.0.0.1:${port},github.com:443:127.0.0.1:${port}`,
    DORVO_EXTRA_CA: path.join(caFolder, "ca.pem"),
  };
}

// Polls `check` until it gives a truthy value (returned), or fails after `timeoutMs` (the hang
// guard unless a test bounds a wait itself) naming `what`.
export async function waitFor(check, what, { timeoutMs = HANG_GUARD_MS, intervalMs = 50 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

// A CA and a server certificate for `hosts` (the first is its common name),
// both valid for two days, made in `dir`: ca.pem (for DORVO_EXTRA_CA),
// server.key and server.pem (for the fake server).
export async function makeTestCertificates(dir, hosts) {
  const run = (...args) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore" });
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  run("req", "-x509", ...ec, "-days", "2", "-subj", "/CN=Dorvo-E2E-CA", "-keyout", "ca.key", "-out", "ca.pem");
  run("req", ...ec, "-subj", `/CN=${hosts[0]}`, "-keyout", "server.key", "-out", "server.csr");
  await writeFile(
    path.join(dir, "ext.cnf"),
    `subjectAltName=${hosts.map((h) => `DNS:${h}`).join(",")}\nbasicConstraints=CA:FALSE\n` +
      "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n",
  );
  run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
    "-days", "2", "-extfile", "ext.cnf", "-out", "server.pem");
}

// Chromium's own refused fetch of a data: picture the page shows through an <img>; it reports it
// in two wordings, as a console line or a page error.
export function isRefusedPictureFetch(text) {
  return /^(Refused to connect to|Connecting to) 'data:image\//.test(String(text));
}

// A launcher page in a browser context of its own, without motion. The first address carries
// the run's token; later ones on the same origin need none. `errors` gathers the page's errors
// and console errors, except the status line the browser logs for a refused command, which is
// an answer the page shows, and Chromium's own refused fetch of a data: picture the page already
// shows through an <img> (the page fetches nothing but its /ipc/ commands; the refusal comes and
// goes with the browser's speculative loading, never with the page's code).
export async function openLauncherPage(browser, launcher, viewport = { width: 1280, height: 840 }) {
  const context = guardWaits(await browser.newContext({ viewport, reducedMotion: "reduce" }));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => isRefusedPictureFetch(e?.message ?? e?.text ?? String(e)) || errors.push(e));
  page.on("console", (message) => {
    const text = message.text();
    if (message.type() !== "error" || text.startsWith("Failed to load resource")) return;
    if (isRefusedPictureFetch(text)) return;
    errors.push(text);
  });
  await page.goto(launcher.url);
  return { context, page, errors };
}

// A screenshot once the fonts and the eagerly loaded pictures are in.
export async function settledScreenshot(page, file) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => [...document.images].filter((img) => img.loading !== "lazy").every((img) => img.complete));
  await page.screenshot({ path: file });
}

// One settled screenshot per window size (`fileFor(size)` names it; `prepare` runs after each
// resize), then back to the first size.
export async function screenshotsAtSizes(page, sizes, fileFor, prepare) {
  for (const size of sizes) {
    await page.setViewportSize(size);
    await prepare?.();
    await settledScreenshot(page, fileFor(size));
  }
  await page.setViewportSize(sizes[0]);
}
