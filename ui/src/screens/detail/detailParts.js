// What the game page's parts read of the view for one game. Each part picks only what it shows,
// so a poll that changes another game, or something of this game the part does not show,
// leaves it as it is.
import { useViewPart } from '../../view/context.js';
import { gameBlockers } from './blockers.js';

export const preparationOf = (view, gameId) => (view.state.preparations || []).find((item) => item.gameId === gameId);

/** What holds the game's buttons back, as plain flags. */
export function detailBlockers(view, gameId) {
  return gameBlockers({
    native: view.native,
    busy: view.busy,
    downloading: view.activeDownloads.some((job) => job.gameId === gameId),
    preparation: preparationOf(view, gameId),
    running: view.running(gameId),
    uninstall: view.entry(gameId)?.uninstall,
  });
}

/** The game's entry and what holds its buttons back, which most of the page's parts show. */
export const entryAndBlockers = (view, gameId) => ({ entry: view.entry(gameId), blockers: detailBlockers(view, gameId) });

/** The entry and blockers alone: what the file and release panels need. */
export function useEntryAndBlockers(gameId) {
  return useViewPart((view) => entryAndBlockers(view, gameId));
}
