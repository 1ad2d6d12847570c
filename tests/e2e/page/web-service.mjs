// The fake web service (a program of the test build) on 127.0.0.1 behind its own test CA, and
// the environment that routes the launcher's web-service host to it. Nothing else is mapped,
// so the launcher refuses every other host.
import { spawn } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { buildDir } from "../harness.mjs";

export const WEB_SERVICE_HOST = "community.marrowvista.games";

/**
 * Starts the fake with `args` (`--account`, `--reply`; see the program), logging each request
 * to `log` as one JSON line. Gives `env` for the launcher, `requests()` and `stop()`.
 */
export async function startWebService(log, args = []) {
  const child = spawn(path.join(buildDir, "test-programs", "fake_web_service"), [log, ...args], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const [port, ca] = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/^port (\d+) ca (.+)\n/m);
      if (m) resolve([m[1], m[2]]);
    });
    child.on("exit", (code) => reject(new Error(`the fake web service ended with ${code}`)));
  });
  return {
    env: { DORVO_CONNECT_TO: `${WEB_SERVICE_HOST}:443:127.0.0.1:${port}`, DORVO_EXTRA_CA: ca },
    async requests() {
      const text = await readFile(log, "utf8").catch(() => "");
      return text.split("\n").filter(Boolean).map((line) => JSON.parse(line));
    },
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await ended;
    },
  };
}

/** A header of a logged request, by name in any case. */
export function header(request, name) {
  return request.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];
}
