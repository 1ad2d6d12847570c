// A game's preferences as the core stores them once `set_game_preferences` has succeeded, so the
// page can show the saved record as soon as the command's reply says so, and tell a draft that
// would change nothing from one that would.

// The core keeps a user's text without the white space around it: the characters of Unicode's
// White_Space property (a text with other control characters than tab and line feed is refused).
const WHITE_SPACE = '[\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]';
const OUTER_WHITE_SPACE = new RegExp(`^${WHITE_SPACE}+|${WHITE_SPACE}+$`, 'gu');

/** `text` as the core stores it. */
export function storedUserText(text) {
  return String(text ?? '').replace(OUTER_WHITE_SPACE, '');
}

// The order the core writes a record's fields in, for a game it held no record for.
const CORE_FIELD_ORDER = [
  'achievements', 'favorite', 'wishlist', 'wishlistAddedAt', 'hidden', 'ignored', 'followed', 'collections', 'notes',
  'backlog', 'cover', 'pinned', 'tags', 'seenRelease',
];

/**
 * The state record with `value` saved as `gameId`'s preferences the way the core saves it: the
 * stored achievements kept, the notes trimmed, the wishlist time kept while the game stays on the
 * wishlist (else `now`, or 0 off it), and the game appended to or dropped from the wishlist order.
 */
export function stateAfterPreferenceSave(state, gameId, value, now = Date.now()) {
  const preferences = state.preferences || {};
  const stored = preferences.games?.[gameId];
  const wasWished = Boolean(stored?.wishlist);
  const saved = {
    ...value,
    achievements: stored?.achievements ?? {},
    notes: storedUserText(value.notes),
    wishlistAddedAt: value.wishlist ? (wasWished ? stored.wishlistAddedAt ?? 0 : now) : 0,
  };
  // Keys in the stored record's order, as the next state read brings them.
  const order = stored ? [...Object.keys(stored), ...CORE_FIELD_ORDER] : CORE_FIELD_ORDER;
  const record = {};
  for (const key of [...order, ...Object.keys(saved)]) {
    if (Object.hasOwn(saved, key) && !Object.hasOwn(record, key)) record[key] = saved[key];
  }
  const wishlistOrder = preferences.wishlistOrder || [];
  let nextOrder = wishlistOrder;
  const listed = wishlistOrder.includes(gameId);
  if (!record.wishlist && listed) nextOrder = wishlistOrder.filter((id) => id !== gameId);
  else if (record.wishlist && !listed) nextOrder = [...wishlistOrder, gameId];
  return {
    ...state,
    preferences: { ...preferences, games: { ...preferences.games, [gameId]: record }, wishlistOrder: nextOrder },
  };
}
