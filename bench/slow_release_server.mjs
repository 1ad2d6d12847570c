// A fake GitHub on 127.0.0.1 behind a test CA, for a download that moves for as long as a
// benchmark watches it: the latest release of one catalogue game with one large package, sent
// slowly and steadily (a small piece at a fixed interval, every download at the same pace), so
// that the job's figures move all the time and it never ends within a run. Reached as the tests
// reach GitHub: DORVO_CONNECT_TO and DORVO_EXTRA_CA (`env`).
//
//   const server = await startSlowReleaseServer(folder);
//   startLauncher({ env: server.env });  ... check_release, queue_install { gameId, assetId }
//   await server.stop();
import https from 'node:https';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { fakeGithubEnv, makeTestCertificates } from '../tests/e2e/harness.mjs';

export const RELEASE_GAME = 'zelda64';
const REPOSITORY = 'Zelda64Recomp/Zelda64Recomp';
const TAG = 'v9.9.0-bench';
const ASSET = `Zelda64Recompiled-${TAG}-Windows.zip`;
export const RELEASE_ASSET_ID = 9191;
const DOWNLOAD_PATH = `/${REPOSITORY}/releases/download/${TAG}/${ASSET}`;
// Far more than a run takes in: 8 KiB every 25 ms is 320 KiB/s, under a quarter of it in ten
// minutes.
const PACKAGE_BYTES = 256 * 1024 * 1024;
const PIECE_BYTES = 8 * 1024;
const PIECE_INTERVAL_MS = 25;

function latestRelease() {
  return {
    id: 919191,
    tag_name: TAG,
    name: 'Zelda 64: Recompiled (benchmark)',
    body: '',
    html_url: `https://github.com/${REPOSITORY}/releases/tag/${TAG}`,
    published_at: '2026-12-01T10:00:00Z',
    draft: false,
    prerelease: false,
    assets: [{
      id: RELEASE_ASSET_ID,
      name: ASSET,
      size: PACKAGE_BYTES,
      browser_download_url: `https://github.com${DOWNLOAD_PATH}`,
      digest: `sha256:${'b'.repeat(64)}`,
    }],
  };
}

function trickle(res) {
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': PACKAGE_BYTES });
  const piece = Buffer.alloc(PIECE_BYTES, 0x5a);
  let sent = 0;
  const timer = setInterval(() => {
    if (res.destroyed || sent >= PACKAGE_BYTES) {
      clearInterval(timer);
      if (!res.destroyed) res.end();
      return;
    }
    res.write(piece);
    sent += piece.length;
  }, PIECE_INTERVAL_MS);
  res.on('close', () => clearInterval(timer));
}

/** Starts the server with a CA of its own made in `folder`; `env` routes a launcher to it. */
export async function startSlowReleaseServer(folder) {
  await makeTestCertificates(folder, ['github.com', 'api.github.com']);
  const server = https.createServer(
    { key: await readFile(path.join(folder, 'server.key')), cert: await readFile(path.join(folder, 'server.pem')) },
    (req, res) => {
      if (req.method === 'GET' && req.headers.host === 'api.github.com' && req.url === `/repos/${REPOSITORY}/releases/latest`) {
        const body = JSON.stringify(latestRelease());
        res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
        return res.end(body);
      }
      if (req.method === 'GET' && req.headers.host === 'github.com' && req.url === DOWNLOAD_PATH) return trickle(res);
      res.writeHead(404, { 'Content-Type': 'application/json' });
      res.end('{"message":"Not Found"}');
    },
  );
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    env: fakeGithubEnv(server, folder),
    stop: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
