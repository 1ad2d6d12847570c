// The plain-text format of posts and private messages: fenced code, quoted lines and links.
// Everything here produces data for text nodes; nothing is ever rendered as markup.

const FENCE = /^```[A-Za-z0-9+-]*\s*$/;
// A run starts at a web scheme and stops at white space or a character that cannot end an address.
const LINK_RUN = /https?:\/\/[^\s<>"{}]+/gi;
const TRAILING_PUNCTUATION = /[.,;!]+$/;

/** Blocks {kind: 'text' | 'quote' | 'code', text} of a post body. */
export function parseForumText(value) {
  const lines = String(value ?? '').split('\n');
  const blocks = [];
  let kind = 'text';
  let current = [];
  const close = () => {
    if (current.length) blocks.push({ kind, text: current.join('\n') });
    current = [];
  };
  for (const line of lines) {
    if (FENCE.test(line)) {
      close();
      kind = kind === 'code' ? 'text' : 'code';
      continue;
    }
    if (kind !== 'code' && line.startsWith('>')) {
      if (kind !== 'quote') {
        close();
        kind = 'quote';
      }
      current.push(line.slice(1).replace(/^ /, ''));
      continue;
    }
    if (kind === 'quote') {
      close();
      kind = 'text';
    }
    current.push(line);
  }
  close();
  return blocks;
}

/** The address of a link run when it may be linked: https only, no user name or password. */
export function linkTarget(run) {
  let url;
  try {
    url = new URL(run);
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' || url.username || url.password) return null;
  return url.href;
}

/**
 * Runs {text} and {text, url} of a line of text. Only https addresses become links, so an
 * address that would open without transport security stays text like any other word.
 */
export function splitLinks(value) {
  const text = String(value ?? '');
  const runs = [];
  let plain = '';
  let last = 0;
  const flushPlain = () => {
    if (plain) runs.push({ text: plain });
    plain = '';
  };
  for (const match of text.matchAll(LINK_RUN)) {
    plain += text.slice(last, match.index);
    last = match.index + match[0].length;
    const tail = match[0].match(TRAILING_PUNCTUATION)?.[0] || '';
    const candidate = tail ? match[0].slice(0, -tail.length) : match[0];
    const url = candidate ? linkTarget(candidate) : null;
    if (url) {
      flushPlain();
      runs.push({ text: candidate, url });
      plain = tail;
    } else {
      plain += match[0];
    }
  }
  plain += text.slice(last);
  flushPlain();
  return runs;
}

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

/** Characters as a reader counts them: an emoji is one, not two UTF-16 units. */
export const codePointLength = (text) => [...String(text ?? '')].length;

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
