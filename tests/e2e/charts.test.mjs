// Community charts against the real launcher, through its command endpoint
// (no screen asks for charts yet): a fake web service on 127.0.0.1 behind a
// test CA made here, reached because DORVO_CONNECT_TO maps the web service's
// host to it. A document fetched online is kept in the chart cache, answers
// while the service fails, and still answers offline after a restart.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeTestCertificates, startLauncher } from "./harness.mjs";

const HOST = "community.marrowvista.games";
const SNAPSHOT = "00000000-0000-4000-8000-000000000042";
const DAY = "2024-05-03";

let scratch;
let service;
let status = 200;
const received = [];

function chartReply() {
  return {
    available: true,
    snapshot: { id: SNAPSHOT, kind: "interest", period: "7d", day: DAY, publishedAt: `${DAY}T00:05:00Z` },
    document: {
      schemaVersion: 1,
      kind: "interest",
      period: "7d",
      day: DAY,
      window: { to: `${DAY}T00:00:00Z`, from: "2024-04-26T00:00:00Z" },
      rows: [
        {
          project: {
            id: "lantern-port",
            title: "Lantern port",
            requirements: "",
            platforms: ["windows"],
            url: "/game/lantern-port",
            thumbnail: `https://${HOST}/media/lantern-port.png`,
            repo: "https://github.com/maker/lantern-port",
          },
          interest: 12,
          releases: [{ url: "https://github.com/maker/lantern-port/releases/tag/v1", publishedAt: "2024-05-01T10:00:00+02:00", tag: "v1" }],
        },
      ],
    },
  };
}

async function startFakeService(dir) {
  const server = https.createServer(
    { key: await readFile(path.join(dir, "server.key")), cert: await readFile(path.join(dir, "server.pem")) },
    (req, res) => {
      received.push({ url: req.url, headers: req.headers });
      const body = status === 200 ? JSON.stringify(chartReply()) : '{"error":"maintenance"}';
      res.writeHead(status, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(body) });
      res.end(body);
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-charts-e2e-"));
  await makeTestCertificates(scratch, [HOST]);
  service = await startFakeService(scratch);
});

after(async () => {
  await new Promise((resolve) => (service ? service.close(resolve) : resolve()));
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

test("a chart fetched online answers from the cache while the service fails and after an offline restart", async () => {
  const appData = path.join(scratch, "appdata");
  const dataFolder = path.join(appData, "com.marrowvista.launcher.testers");
  await mkdir(dataFolder, { recursive: true });
  const preferences = (offline) =>
    writeFile(path.join(dataFolder, "preferences-v1.json"),
      JSON.stringify({ version: 1, settings: { offline, checkUpdatesOnStart: false } }));
  const start = () =>
    startLauncher({
      appData,
      env: { DORVO_CONNECT_TO: `${HOST}:443:127.0.0.1:${service.address().port}`, DORVO_EXTRA_CA: path.join(scratch, "ca.pem") },
    });
  const ask = { action: "document", kind: "interest", period: "7d" };
  const withoutTransport = ({ transport, ...rest }) => rest;

  await preferences(false);
  let launcher = await start();
  try {
    const online = await launcher.call("chart_request", ask);
    assert.deepEqual(online.transport, { mode: "online" });
    assert.equal(online.cacheWarning, undefined);
    assert.deepEqual(withoutTransport(online), chartReply());
    const file = JSON.parse(await readFile(path.join(dataFolder, "public-charts-v1.json"), "utf8"));
    assert.equal(file.documents.length, 1);
    assert.match(file.documents[0].hash, /^[0-9a-f]{64}$/);
    assert.deepEqual(file.documents[0].document, chartReply());

    assert.equal(received.length, 1);
    assert.equal(received[0].url, "/api/charts/document?kind=interest&period=7d");
    assert.equal(received[0].headers.accept, "application/json");
    assert.equal(received[0].headers["user-agent"], undefined);

    status = 503;
    const cached = await launcher.call("chart_request", ask);
    assert.deepEqual(cached.transport, { mode: "cached" });
    assert.deepEqual(withoutTransport(cached), chartReply());
    const history = await launcher.call("chart_request", { ...ask, action: "history", snapshot: SNAPSHOT });
    assert.deepEqual(history, {
      items: [{ day: DAY, id: SNAPSHOT, publishedAt: `${DAY}T00:05:00Z` }],
      transport: { mode: "cached" },
    });
    assert.equal(received.length, 3);
    assert.equal(received[2].url, `/api/charts/history?kind=interest&period=7d&snapshot=${SNAPSHOT}`);
  } finally {
    await launcher.stop();
  }

  await preferences(true);
  launcher = await start();
  try {
    const offline = await launcher.call("chart_request", { ...ask, snapshot: SNAPSHOT });
    assert.deepEqual(offline.transport, { mode: "cached" });
    assert.deepEqual(withoutTransport(offline), chartReply());
    await assert.rejects(launcher.call("chart_request", { ...ask, period: "14d" }), {
      message: "Choose a supported chart and period.",
    });
    await assert.rejects(launcher.call("chart_request", { ...ask, kind: "releases" }), {
      message: "No saved copy of this chart is available. Connect to the internet to load it first.",
    });
    assert.equal(received.length, 3, "offline, the service is never asked");
  } finally {
    await launcher.stop();
  }
});
