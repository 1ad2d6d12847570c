// The browser tests' fake GitHub (tests/e2e/page/release-server.mjs) for a download that moves
// for as long as a benchmark watches it: the latest release of one catalogue game with a package
// far larger than a run takes in at the fake's steady trickle, behind a test CA of its own.
// Reached as the tests reach GitHub: DORVO_CONNECT_TO and DORVO_EXTRA_CA (`env`).
//
//   const server = await startSlowReleaseServer(folder);
//   startLauncher({ env: server.env });  ... check_release, queue_install { gameId, assetId }
//   await server.stop();
import { fakeGithubEnv, makeTestCertificates } from '../tests/e2e/harness.mjs';
import { startReleaseServer } from '../tests/e2e/page/release-server.mjs';

export const RELEASE_GAME = 'zelda64';
export const RELEASE_ASSET_ID = 9191;
// The fake trickles 16 KiB every 20 ms: this lasts over three minutes, and a run's download
// phase under two.
const PACKAGE_BYTES = 160 * 1024 * 1024;

/** Starts the server with a CA of its own made in `folder`; `env` routes a launcher to it. */
export async function startSlowReleaseServer(folder) {
  await makeTestCertificates(folder, ['github.com', 'api.github.com']);
  const tag = 'v9.9.0-bench';
  const release = await startReleaseServer(folder, {
    repository: 'Zelda64Recomp/Zelda64Recomp',
    tag,
    asset: `Zelda64Recompiled-${tag}-Windows.zip`,
    assetId: RELEASE_ASSET_ID,
    bytes: Buffer.alloc(PACKAGE_BYTES, 0x5a),
    releaseId: 919191,
    name: 'Zelda 64: Recompiled (benchmark)',
  });
  return {
    env: fakeGithubEnv(release.server, folder),
    stop: () => {
      // A download still trickling would hold the close.
      release.server.closeAllConnections();
      return release.close();
    },
  };
}
