// The play sessions of every game the activity map knows, hidden games and removed games included.

export const SESSION_LIMIT = 100;

/** The newest sessions first, at most 100; a game no longer in the list shows by its id. */
export function recentSessions(state, games) {
  const titles = new Map((games || []).map((game) => [game.id, game.title]));
  const rows = [];
  for (const [gameId, activity] of Object.entries(state?.preferences?.activity || {})) {
    for (const session of activity?.sessions || []) {
      rows.push({ gameId, title: titles.get(gameId) ?? gameId, startedAt: session.startedAt || 0, seconds: session.seconds || 0 });
    }
  }
  return rows.sort((a, b) => b.startedAt - a.startedAt).slice(0, SESSION_LIMIT);
}

export function sessionStart(ms) {
  return new Date(ms).toLocaleString('en-GB');
}
