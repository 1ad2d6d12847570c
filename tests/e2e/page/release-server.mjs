// A fake GitHub for browser tests: the latest release of one repository with one package, served
// over https on 127.0.0.1 (the launcher reaches it through fakeGithubEnv). The package honours
// "Range: bytes=N-" itself; while `slow` is set it trickles, 16 KiB every 20 ms, so a download
// stays on its way for as long as a test looks at it.
import { createHash } from "node:crypto";
import { readFile } from "node:fs/promises";
import https from "node:https";
import path from "node:path";

/**
 * Serves `repository`'s latest release `tag` with the package `bytes` as asset `asset` (`assetId`),
 * with the certificates made in `dir` for github.com and api.github.com. Returns { server, ranges,
 * setSlow, digest, close }: `ranges` lists each download's Range field (null: none).
 */
export async function startReleaseServer(dir, { repository, tag, asset, assetId, bytes, releaseId = 515151, name = "" }) {
  const downloadPath = `/${repository}/releases/download/${tag}/${asset}`;
  const digest = createHash("sha256").update(bytes).digest("hex");
  const ranges = [];
  let slow = true;
  const release = () => ({
    id: releaseId,
    tag_name: tag,
    name,
    body: "",
    html_url: `https://github.com/${repository}/releases/tag/${tag}`,
    published_at: "2026-12-01T10:00:00Z",
    draft: false,
    prerelease: false,
    assets: [{ id: assetId, name: asset, size: bytes.length, browser_download_url: `https://github.com${downloadPath}`,
      digest: `sha256:${digest}` }],
  });
  const servePackage = (req, res) => {
    const range = req.headers.range;
    ranges.push(range ?? null);
    let from = 0;
    if (range) {
      from = Number(/^bytes=(\d+)-$/.exec(range)[1]);
      res.writeHead(206, {
        "Content-Type": "application/octet-stream",
        "Content-Length": bytes.length - from,
        "Content-Range": `bytes ${from}-${bytes.length - 1}/${bytes.length}`,
      });
    } else {
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": bytes.length });
    }
    if (!slow) return res.end(bytes.subarray(from));
    let at = from;
    const timer = setInterval(() => {
      if (res.destroyed || at >= bytes.length) {
        clearInterval(timer);
        if (!res.destroyed) res.end();
        return;
      }
      res.write(bytes.subarray(at, at + 16 * 1024));
      at += 16 * 1024;
    }, 20);
    res.on("close", () => clearInterval(timer));
  };
  const server = https.createServer(
    { key: await readFile(path.join(dir, "server.key")), cert: await readFile(path.join(dir, "server.pem")) },
    (req, res) => {
      if (req.method === "GET" && req.headers.host === "api.github.com" && req.url === `/repos/${repository}/releases/latest`) {
        const body = JSON.stringify(release());
        res.writeHead(200, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(body) });
        return res.end(body);
      }
      if (req.method === "GET" && req.headers.host === "github.com" && req.url === downloadPath) return servePackage(req, res);
      res.writeHead(404, { "Content-Type": "application/json" });
      res.end('{"message":"Not Found"}');
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    server,
    ranges,
    digest,
    setSlow: (value) => (slow = value),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
