// The real launcher's loopback host beside callers that never finish their
// requests: the page's own `snapshot` is answered while they trickle, and
// none of them is answered or refused for what it has not yet sent.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import net from "node:net";

import { HANG_GUARD_MS, startLauncher } from "./harness.mjs";

let launcher;

before(async () => {
  launcher = await startLauncher();
});

after(async () => {
  await launcher?.stop();
});

// `count` connections that send a request line and then one header line
// every 100 ms; stop() ends them and tells how many got any answer.
async function trickle(count) {
  const { port } = new URL(launcher.origin);
  const sockets = await Promise.all(
    Array.from(
      { length: count },
      () =>
        new Promise((resolve, reject) => {
          const socket = net.connect(Number(port), "127.0.0.1", () => resolve(socket));
          socket.on("error", reject);
        }),
    ),
  );
  let answered = 0;
  for (const socket of sockets) {
    socket.on("data", () => (answered += 1));
    socket.on("error", () => {});
    socket.write("GET / HTTP/1.1\r\n");
  }
  let line = 0;
  const timer = setInterval(() => {
    line += 1;
    for (const socket of sockets) socket.write(`X-Slow-${line}: 1\r\n`);
  }, 100);
  return {
    stop() {
      clearInterval(timer);
      for (const socket of sockets) socket.destroy();
      return answered;
    },
  };
}

// `command` on a connection of its own, as a newly opened page makes one.
function freshCall(to, command, args) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      `${to.origin}/ipc/${command}`,
      { method: "POST", agent: false, headers: { Authorization: `Bearer ${to.token}`, "Content-Type": "application/json" } },
      (res) => {
        let text = "";
        res.on("data", (d) => (text += d));
        res.on("end", () => resolve({ status: res.statusCode, body: JSON.parse(text) }));
      },
    );
    req.on("error", reject);
    req.end(JSON.stringify(args));
  });
}

const freshSnapshot = () => freshCall(launcher, "snapshot", { includeReleases: false });

for (const count of [8, 50]) {
  test(`snapshot answers while ${count} callers trickle their heads`, { timeout: HANG_GUARD_MS }, async () => {
    const usual = await launcher.request("snapshot", { includeReleases: false });
    assert.equal(usual.status, 200);
    const tricklers = await trickle(count);
    try {
      for (let i = 0; i < 3; i += 1) {
        const during = await freshSnapshot();
        assert.equal(during.status, 200);
        assert.deepEqual(Object.keys(during.body), Object.keys(usual.body));
      }
    } finally {
      assert.equal(tricklers.stop(), 0);
    }
  });
}

// Under a limit of 64 descriptors, 200 idle connections that never show the
// token take no room the launcher needs: saves still open their files and a
// page's new connections are still answered.
test("200 idle callers without the token leave saves and new connections their descriptors", { timeout: 30000 }, async () => {
  const limited = await startLauncher({ command: ["prlimit", "--nofile=64", "--"] });
  const { port } = new URL(limited.origin);
  const idle = [];
  try {
    for (let i = 0; i < 200; i += 1) {
      idle.push(
        await new Promise((resolve, reject) => {
          const socket = net.connect(Number(port), "127.0.0.1", () => resolve(socket));
          socket.on("error", reject);
        }),
      );
      idle.at(-1).on("error", () => {});
    }
    for (const gameId of ["zelda64", "shipwright", "openrct2-pc"]) {
      const saved = await freshCall(limited, "set_game_preferences", { gameId, value: { pinned: true } });
      assert.deepEqual([saved.status, saved.body], [200, null], gameId);
    }
    const state = await freshCall(limited, "snapshot", { includeReleases: false });
    assert.equal(state.status, 200);
    assert.equal(state.body.warning, "");
    assert.deepEqual(
      ["zelda64", "shipwright", "openrct2-pc"].map((id) => state.body.preferences.games[id].pinned),
      [true, true, true],
    );
  } finally {
    for (const socket of idle) socket.destroy();
    await limited.stop();
  }
});
