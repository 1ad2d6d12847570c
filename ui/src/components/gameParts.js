// What a game's card or list row shows of the view: that game's own parts and the few shell
// flags they depend on, so the card renders again only when one of them changes. The runner's
// busy mark is not among them: it reaches the card's command button without a render.
export function gameParts(view, gameId) {
  return {
    entry: view.entry(gameId),
    // Whether it runs, not for how long: a running game's next second leaves its card as it is.
    running: Boolean(view.running(gameId)),
    prefs: view.gamePrefs(gameId),
    activity: view.activity(gameId),
    cover: view.covers?.[gameId],
    native: view.native,
    selectionMode: view.selectionMode,
    chosen: view.selectedIds.includes(gameId),
  };
}
