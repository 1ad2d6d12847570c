// The launcher's page over the loopback host: it loads, polls the state, and
// the command endpoint keeps strangers out.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { openPage, startLauncher, waitFor } from "./harness.mjs";

let launcher;
before(async () => {
  launcher = await startLauncher();
});
after(async () => {
  await launcher?.stop();
});

test("the page document carries the content-security policy", async () => {
  const res = await fetch(launcher.url);
  assert.equal(res.status, 200);
  const policy = res.headers.get("content-security-policy");
  assert.match(policy, /^default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; /);
  assert.ok(policy.includes(`connect-src ipc: ${launcher.origin}`), policy);
  assert.match(policy, /script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')*$/);
  const unknown = await fetch(`${launcher.origin}/library`);
  assert.equal(await unknown.text(), await (await fetch(launcher.origin + "/")).text());
});

test("a command answers with its JSON reply or its failure text", async () => {
  const state = await launcher.call("snapshot", { includeReleases: false });
  assert.deepEqual(Object.keys(state), [
    "notifications", "notificationWarning", "automaticProgress", "entries", "preferences",
    "running", "downloads", "releases", "warning", "storage", "preparations",
  ]);
  assert.equal(state.releases, null);
  assert.equal(state.preferences.settings.offline, false);
  const bad = await launcher.request("snapshot", { includeReleases: "false" });
  assert.equal(bad.status, 400);
  assert.equal(typeof bad.body, "string");
  const unknown = await launcher.request("Snapshot", {});
  assert.deepEqual([unknown.status, unknown.body], [400, "Command Snapshot not found"]);
});

test("calls without the token or from a foreign origin are refused", async () => {
  const noToken = await fetch(`${launcher.origin}/ipc/snapshot`, { method: "POST", body: "{}" });
  assert.equal(noToken.status, 403);
  const wrong = await launcher.request("snapshot", {}, { Authorization: "Bearer 0" });
  assert.equal(wrong.status, 403);
  const foreign = await launcher.request("snapshot", {}, { Origin: "http://evil.example" });
  assert.equal(foreign.status, 403);
});

test("the page loads and polls the state", async () => {
  const view = await openPage(launcher);
  try {
    const polls = [];
    view.page.on("request", (r) => {
      if (r.url().endsWith("/ipc/snapshot")) polls.push(r);
    });
    await view.page.waitForLoadState("load");
    await waitFor(() => polls.length >= 2, "a second snapshot poll");
    const reply = await polls[0].response();
    assert.equal(reply.status(), 200);
    assert.deepEqual(view.errors, []);
  } finally {
    await view.close();
  }
});
