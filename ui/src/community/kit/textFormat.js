// The plain-text format of posts and private messages: fenced code, quoted lines and links, and
// how long a text is as a reader counts it. Everything here produces data for text nodes; nothing
// is ever rendered as markup.

const FENCE = /^```[A-Za-z0-9+-]*\s*$/;
// A run starts at a web scheme and stops at white space or a character that cannot end an address.
const LINK_RUN = /https?:\/\/[^\s<>"{}]+/gi;
const TRAILING_PUNCTUATION = /[.,;!]+$/;

/** Blocks {kind: 'text' | 'quote' | 'code', text} of a post or message body. */
export function parseTextBlocks(value) {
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

/** Characters as a reader counts them: an emoji is one, not two UTF-16 units. */
export const codePointLength = (text) => [...String(text ?? '')].length;
