// Small rules of the storefront pieces that the creators and curators pages share: dates, counts,
// the accent colour and which picture addresses may be shown.
import { avatarColour, isAvatarDataUrl } from '../kit/avatars.js';

const DAY = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });

/** An ISO time as day, short month and year ("2 Nov 2026"); empty for none or nonsense. */
export function formatCommunityDate(iso) {
  if (typeof iso !== 'string' || !iso) return '';
  const time = Date.parse(iso);
  return Number.isNaN(time) ? '' : DAY.format(new Date(time));
}

/** `n` with its noun, singular only for exactly 1 ("1 follower", "0 followers"). */
export const countText = (n, singular, plural = `${singular}s`) => `${Number(n) || 0} ${Number(n) === 1 ? singular : plural}`;

/** The colour class of a storefront: one of ours, never a class name from the service. */
export const accentClass = (colour) => `color-${avatarColour(colour)}`;

/** A branding picture as the core reads it for the page (WebP base64); anything else is not shown. */
export const isBrandingDataUrl = isAvatarDataUrl;

/** A text from the service, or an empty one: anything else is never rendered. */
export const textOf = (value) => (typeof value === 'string' ? value : '');

/** A click on an in-page site link runs `open` instead of following the address. */
export const sitePath = (open) => (event) => {
  event.preventDefault();
  open();
};
