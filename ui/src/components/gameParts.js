// What a game's card or list row shows of the view: that game's own parts and the few shell
// flags they depend on, so the card renders again only when one of them changes. They come from
// the view's `cardParts` (see the shell), which is made anew only when one of them can have
// changed: read through `useViewPart(select, cardPartsOf)`, a state read that moved none of them
// (a job's progress, a running game's next second) leaves every card untouched. The runner's
// busy mark is not among them: it reaches the card's command button without a render.
export const cardPartsOf = (view) => view.cardParts;

export function gameParts(view, gameId) {
  const games = cardPartsOf(view);
  return {
    entry: games.entry(gameId),
    // Whether it runs, not for how long: a running game's next second leaves its card as it is.
    running: games.running(gameId),
    prefs: games.prefs(gameId),
    activity: games.activity(gameId),
    cover: games.covers?.[gameId],
    native: games.native,
    selectionMode: games.selectionMode,
    chosen: games.selectedIds.includes(gameId),
  };
}
