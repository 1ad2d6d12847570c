import { WEB_SERVICE_HOSTS } from '../../data/config.js';

const LINK = /^https?:\/\//i;
const HANDLE = /^[a-z][a-z0-9-]{2,30}[a-z0-9]$/;
export const LINK_REFUSAL = 'Paste a Dorvo profile link or a public handle.';
export const HANDLE_REFUSAL = 'Enter a handle with 4–32 lowercase letters, numbers or hyphens.';

/** The handle in a typed handle ("@Ann-Lee") or a pasted profile link; throws the user's sentence. */
export function parseMemberHandle(text) {
  const trimmed = String(text ?? '').trim();
  let candidate = trimmed.startsWith('@') ? trimmed.slice(1) : trimmed;
  if (LINK.test(trimmed)) {
    let url;
    try {
      url = new URL(trimmed);
    } catch {
      throw new Error(LINK_REFUSAL);
    }
    if (!WEB_SERVICE_HOSTS.includes(url.hostname) || url.username || url.password || url.pathname !== '/people') {
      throw new Error(LINK_REFUSAL);
    }
    candidate = url.searchParams.get('profile') || '';
  }
  const handle = candidate.toLowerCase();
  if (!HANDLE.test(handle)) throw new Error(HANDLE_REFUSAL);
  return handle;
}
