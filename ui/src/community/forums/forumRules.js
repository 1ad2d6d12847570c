// Rules of discussions that do not depend on the screen: merging replies and directory pages,
// the date shown on a post, the text a quoting reply starts with, and the kinds and platforms
// of a discussion.

const byCreatedThenId = (a, b) => {
  const left = String(a?.createdAt ?? '');
  const right = String(b?.createdAt ?? '');
  if (left !== right) return left < right ? -1 : 1;
  const leftId = String(a?.id ?? '');
  const rightId = String(b?.id ?? '');
  return leftId < rightId ? -1 : leftId > rightId ? 1 : 0;
};

/** Replies of both lists by `id` (incoming wins), oldest first, ties by id. */
export function mergePosts(current, incoming) {
  const merged = new Map();
  for (const post of Array.isArray(current) ? current : []) merged.set(post?.id, post);
  for (const post of Array.isArray(incoming) ? incoming : []) merged.set(post?.id, post);
  return [...merged.values()].sort(byCreatedThenId);
}

/**
 * A further directory page: current rows the reply does not bring again come first, then the
 * reply's rows in its order, so a discussion with new activity moves to where the service put it.
 */
export function mergeDirectoryPage(current, incoming) {
  const rows = Array.isArray(incoming) ? incoming : [];
  const ids = new Set(rows.map((row) => row?.id));
  return [...(Array.isArray(current) ? current : []).filter((row) => !ids.has(row?.id)), ...rows];
}

const DATE_FORMAT = { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' };

export function formatForumDate(value) {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(undefined, DATE_FORMAT);
}

export const QUOTE_EXCERPT_LENGTH = 1200;

/** The text a reply starts with when it quotes `post`. */
export function quoteText(post) {
  const name = post?.author?.displayName || 'A member';
  // Cut at code points so an emoji is never split in half.
  const characters = [...String(post?.body ?? '')];
  const quoted = characters.slice(0, QUOTE_EXCERPT_LENGTH).join('').split('\n').map((line) => `> ${line}`).join('\n');
  const more = characters.length > QUOTE_EXCERPT_LENGTH ? '\n> [excerpt]' : '';
  return `\n> ${name} wrote:\n${quoted}${more}\n\n`;
}

export const FORUM_KINDS = ['discussion', 'question', 'bug'];
export const FORUM_KIND_LABELS = { discussion: 'Discussion', question: 'Question', bug: 'Bug report' };
export const FORUM_PLATFORMS = ['', 'Windows', 'Linux', 'macOS', 'PS5', 'Other'];
