// Desktop smoke test under a virtual X display: the window opens, the page
// renders (its picture is not one flat colour), and a second launch with the
// same data folder hands over to the first and ends.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { inflateSync } from "node:zlib";

import { HANG_GUARD_MS, launcherPath, waitFor } from "./harness.mjs";

const haveXvfb = spawnSync("sh", ["-c", "command -v Xvfb"]).status === 0;

// Colours of an 8-bit RGB(A) PNG, as a set of "r,g,b" texts.
function pngColours(bytes) {
  let pos = 8;
  let width = 0, height = 0, colourType = 0;
  const idat = [];
  while (pos < bytes.length) {
    const len = bytes.readUInt32BE(pos);
    const type = bytes.toString("latin1", pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colourType = data[9];
    } else if (type === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const prev = Buffer.alloc(stride);
  const row = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
    for (let x = 0; x < width; x += 4) colours.add(`${row[x * channels]},${row[x * channels + 1]},${row[x * channels + 2]}`);
    row.copy(prev);
  }
  return { width, height, colours };
}

// A virtual screen of `screen` ("WxH") with the launcher's window on it; `picture()` waits for the
// window's first picture of the page.
async function openDesktop(screen) {
  const root = await mkdtemp(path.join(os.tmpdir(), "dorvo-desktop-"));
  const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", `${screen}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const display = await new Promise((resolve) => xvfb.stdout.once("data", (d) => resolve(`:${String(d).trim()}`)));
  const snapshot = path.join(root, "window.png");
  const env = {
    ...process.env,
    DISPLAY: display,
    APPDATA: path.join(root, "appdata"),
    DORVO_DESKTOP_SNAPSHOT: snapshot,
    WEBKIT_DISABLE_COMPOSITING_MODE: "1",
    LIBGL_ALWAYS_SOFTWARE: "1",
  };
  delete env.WAYLAND_DISPLAY;
  const first = spawn(launcherPath, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let firstErr = "";
  first.stderr.on("data", (d) => (firstErr += d));
  return {
    env,
    first,
    async picture() {
      // Only a guard against a window that never draws: a loaded machine may take long to start WebKit.
      await waitFor(() => existsSync(snapshot), `the window's picture\n${firstErr}`, { intervalMs: 200 });
      return pngColours(await readFile(snapshot));
    },
    async close() {
      first.kill("SIGKILL");
      xvfb.kill("SIGKILL");
      await rm(root, { recursive: true, force: true });
    },
  };
}

test("the desktop window shows the page and a second launch hands over", { skip: !haveXvfb && "no Xvfb" }, async () => {
  const desktop = await openDesktop("1400x1000");
  try {
    const { width, height, colours } = await desktop.picture();
    assert.deepEqual({ width, height }, { width: 1280, height: 840 }, "the configured size where it fits");
    assert.ok(colours.size > 1, "the window shows one flat colour");

    const second = spawnSync(launcherPath, [], { env: desktop.env, timeout: HANG_GUARD_MS });
    assert.equal(second.status, 0, String(second.stderr));
    assert.equal(desktop.first.exitCode, null, "the first launcher is still running");
  } finally {
    await desktop.close();
  }
});

test("the window's first size fits a smaller screen, down to its minimum", { skip: !haveXvfb && "no Xvfb" }, async () => {
  for (const [screen, size] of [["1280x800", { width: 1280, height: 800 }], ["800x600", { width: 900, height: 640 }]]) {
    const desktop = await openDesktop(screen);
    try {
      const { width, height } = await desktop.picture();
      assert.deepEqual({ width, height }, size, `on a ${screen} screen`);
    } finally {
      await desktop.close();
    }
  }
});
