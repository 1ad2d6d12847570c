// The data folders of the motion benchmark, made through the launcher's own commands on a served
// launcher before any page opens: the full data folder (bench/full_data_folder.hpp) and a fresh
// one holding one game. In each, one library game runs the benchmark's stand-in game (a script
// that runs until it is stopped), the one game's folder gets one manual collection (the full one
// has forty), and online mode is on (a download needs it) with no release check at start.
import { execFileSync } from 'node:child_process';
import { chmod, cp, lstat, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { buildDir, startLauncher } from '../tests/e2e/harness.mjs';
import { FULL_LIBRARY_GAMES } from '../tests/e2e/page/full-library.mjs';

export const APP_FOLDER = 'com.marrowvista.launcher.testers';
// The full folder's first entry takes the stand-in game; its title stays.
const FULL_FOLDER_GAME = { gameId: 'game-1000', title: 'Game 0' };
const ONE_GAME_TITLE = 'Motion game';

/** Writes the stand-in game into `folder`: its path. It runs until it is killed. */
export async function writeStandInGame(folder) {
  const file = path.join(folder, 'motion-game');
  await writeFile(file, '#!/bin/sh\n# A game that runs until it is stopped.\nwhile :; do sleep 1; done\n');
  await chmod(file, 0o755);
  return file;
}

/**
 * Makes the folder of a library of `games` (FULL_LIBRARY_GAMES or 1) in `appData`, its stand-in
 * game `program`, with the launcher routed by `env`; resolves with the game that runs.
 */
export async function makeMotionFolder(appData, games, program, env) {
  if (games === FULL_LIBRARY_GAMES) execFileSync(path.join(buildDir, 'bench', 'tools', 'full_data_folder'), [appData]);
  else await mkdir(appData, { recursive: true });
  const launcher = await startLauncher({ appData, env, dialogAnswers: [program] });
  try {
    let game = FULL_FOLDER_GAME;
    if (games === FULL_LIBRARY_GAMES) {
      await launcher.call('import_executable', { gameId: game.gameId });
    } else {
      const entry = await launcher.call('import_executable', { title: ONE_GAME_TITLE });
      game = { gameId: entry.gameId, title: entry.title };
      await launcher.call('create_collection', { name: 'Shelf 0', color: 'mint' });
    }
    const { settings } = (await launcher.call('snapshot', { includeReleases: false })).preferences;
    await launcher.call('save_settings', { value: { ...settings, offline: false, checkUpdatesOnStart: false } });
    return game;
  } finally {
    await launcher.stop();
  }
}

/**
 * A copy of a made folder, for another launcher (one data folder serves one launcher), without
 * the socket its launcher left.
 */
export async function copyMotionFolder(appData, copy) {
  await cp(appData, copy, { recursive: true, filter: async (file) => !(await lstat(file)).isSocket() });
}

/** The partial file of a job's download in the data folder of `appData`. */
export function partialDownload(appData, jobId, assetId) {
  return path.join(appData, APP_FOLDER, 'downloads', `${jobId}-${assetId}.part`);
}
