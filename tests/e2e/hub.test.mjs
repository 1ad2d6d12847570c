// The community hub against the real launcher, through its command endpoint:
// the fake web service (a program of the test build) serves on 127.0.0.1
// behind the test CA, reached because DORVO_CONNECT_TO maps the web
// service's host to it and DORVO_EXTRA_CA trusts the CA. Nothing else is
// mapped, so the launcher refuses every other host.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { CommandError, startLauncher } from "./harness.mjs";
import { header, startWebService } from "./page/web-service.mjs";

const CODE = "c0de".repeat(16);
const TOKEN = "7e57".repeat(16);
const REFUSAL = { code: "blocked", error: "This person is not taking requests." };

let scratch;
let appData;
let service;
let env;

// A 2 × 2 PNG with an empty IDAT: its header reads, which is all the picker checks.
function tinyPng() {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const ihdr = Buffer.from([0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", Buffer.alloc(0)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const loggedRequests = () => service.requests();

async function filesUnder(folder) {
  const out = [];
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile()) out.push(path.join(entry.parentPath ?? entry.path, entry.name));
  }
  return out;
}

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-hub-e2e-"));
  service = await startWebService(path.join(scratch, "requests.jsonl"), [
    "--account", CODE, TOKEN, "--reply", "POST", "/api/friends/send", "403", JSON.stringify(REFUSAL),
  ]);
  ({ env } = service);

  appData = path.join(scratch, "appdata");
  const dataFolder = path.join(appData, "com.marrowvista.launcher.testers");
  await mkdir(dataFolder, { recursive: true });
  await writeFile(
    path.join(dataFolder, "preferences-v1.json"),
    JSON.stringify({ version: 1, settings: { offline: false, checkUpdatesOnStart: false } }),
  );
  await writeFile(path.join(scratch, "avatar.webp"), tinyPng());
});

after(async () => {
  await service?.stop();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

test("a connected account's token reaches the web service and nothing else, and is gone after a restart", async () => {
  const avatar = path.join(scratch, "avatar.webp");
  const launcher = await startLauncher({ appData, env, dialogAnswers: [avatar] });
  let failure;
  try {
    assert.deepEqual(await launcher.call("collectible_request", { action: "connect", data: { code: CODE } }), {
      connected: true,
    });
    assert.deepEqual(await launcher.call("hub_request", { action: "snapshot", data: { handle: "ann lee", id: "x" } }), {
      ok: true,
    });
    failure = await launcher.call("friend_request", { action: "send", data: { handle: "bo" } }).catch((e) => e);
    assert.ok(failure instanceof CommandError);
    assert.equal(failure.message, '{"code":"blocked","message":"This person is not taking requests.","status":403}');

    const picked = await launcher.call("choose_profile_avatar", {});
    assert.equal(picked, `data:image/png;base64,${tinyPng().toString("base64")}`);

    const requests = await loggedRequests();
    assert.deepEqual(
      requests.map((r) => `${r.method} ${r.path}${r.query === null ? "" : `?${r.query}`}`),
      ["POST /api/collectibles/connect", "GET /api/hub/snapshot?handle=ann+lee", "POST /api/friends/send"],
    );
    assert.equal(header(requests[0], "X-Lanternoak-Session"), undefined);
    assert.equal(requests[0].body, JSON.stringify({ code: CODE }));
    for (const r of requests.slice(1)) {
      assert.equal(header(r, "X-Lanternoak-Session"), TOKEN);
      assert.equal(header(r, "User-Agent"), "lanternoak/0.15.11");
    }
    assert.equal(header(requests[2], "Content-Type"), "application/json");

    // The token lives in memory only.
    const state = await launcher.request("snapshot", { includeReleases: true });
    assert.equal(state.status, 200);
    assert.ok(!JSON.stringify(state.body).includes(TOKEN));
    assert.ok(!failure.message.includes(TOKEN));
  } finally {
    await launcher.stop();
  }
  for (const file of await filesUnder(appData)) {
    assert.ok(!(await readFile(file, "latin1")).includes(TOKEN), `${file} holds the token`);
  }

  const restarted = await startLauncher({ appData, env });
  try {
    const before = (await loggedRequests()).length;
    assert.deepEqual(await restarted.call("collectible_request", { action: "snapshot", data: {} }), { connected: false });
    const later = await loggedRequests();
    assert.equal(later.length, before);
    assert.equal(later.filter((r) => r.path === "/api/collectibles/connect").length, 1);
  } finally {
    await restarted.stop();
  }
});
