// A fake of the launcher's update feed host for browser tests: HTTPS on
// 127.0.0.1 with certificates made by makeTestCertificates, serving the
// release manifest at /testers/latest.json and one package at its release
// address. Both answers are held back until the test lets them go, so a
// test can watch each status the launcher reports on the way.
//
//   const feed = await startFakeUpdateFeed({ dir, manifest, packagePath, packageBytes });
//   await feed.asked("/testers/latest.json");
//   feed.answerManifest();
//   await feed.asked(packagePath);
//   feed.sendPackage(1000);   // the next 1,000 bytes of the body
//   feed.endPackage();        // the rest, and the end
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import https from "node:https";
import path from "node:path";

export const FEED_HOST = "testers-feed.marrowvista.games";

// A minisign key pair made here (never the launcher's own key) and a
// signer that gives the base64 of a signature file, as the feed carries it.
export function makeMinisignKeys(dir) {
  const pub = path.join(dir, "feed.pub");
  const sec = path.join(dir, "feed.sec");
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
  return {
    sign(file, trustedComment) {
      execFileSync("minisign", ["-S", "-s", sec, "-m", file, "-x", `${file}.minisig`, "-t", trustedComment], {
        stdio: "ignore",
      });
      return execFileSync("base64", ["-w0", `${file}.minisig`]).toString();
    },
  };
}

export async function startFakeUpdateFeed({ dir, manifest, packagePath, packageBytes }) {
  const requests = [];
  const waiting = new Map(); // path → resolvers of asked()
  let manifestReply;
  let packageReply;
  let sent = 0;

  const server = https.createServer(
    { key: await readFile(path.join(dir, "server.key")), cert: await readFile(path.join(dir, "server.pem")) },
    (req, res) => {
      requests.push({ method: req.method, url: req.url, headers: req.headers });
      for (const resolve of waiting.get(req.url) ?? []) resolve();
      waiting.delete(req.url);
      if (req.url === "/testers/latest.json") {
        manifestReply = () => {
          const body = JSON.stringify(manifest);
          res.writeHead(200, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(body) });
          res.end(body);
        };
      } else if (req.url === packagePath) {
        res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": packageBytes.length });
        packageReply = res;
      } else {
        res.writeHead(404);
        res.end();
      }
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

  return {
    port: server.address().port,
    requests,
    // Resolves once a request for `url` has arrived (at once if one has).
    asked(url) {
      if (requests.some((r) => r.url === url)) return Promise.resolve();
      return new Promise((resolve) => waiting.set(url, [...(waiting.get(url) ?? []), resolve]));
    },
    answerManifest() {
      manifestReply();
    },
    sendPackage(count) {
      packageReply.write(packageBytes.subarray(sent, sent + count));
      sent += count;
    },
    endPackage() {
      packageReply.end(packageBytes.subarray(sent));
      sent = packageBytes.length;
    },
    close() {
      return new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(resolve);
      });
    },
  };
}
