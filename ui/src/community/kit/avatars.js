// Avatar colours and the only image forms the community pages show.

export const AVATAR_COLOURS = ['mint', 'blue', 'amber', 'rose', 'violet'];

/** The colour a member is drawn in: only one of ours, never a class name from the service. */
export const avatarColour = (colour) => (AVATAR_COLOURS.includes(colour) ? colour : 'mint');

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

function isBase64DataUrl(value, prefixes) {
  if (typeof value !== 'string') return false;
  const prefix = prefixes.find((p) => value.startsWith(p));
  return Boolean(prefix) && BASE64.test(value.slice(prefix.length));
}

/** A saved avatar as the core reads it for the page: WebP only. */
export const isAvatarDataUrl = (value) => isBase64DataUrl(value, ['data:image/webp;base64,']);

/** A picture the member picked: PNG, JPEG or WebP as base64. */
export const isPickedImageDataUrl = (value) =>
  isBase64DataUrl(value, ['data:image/png;base64,', 'data:image/jpeg;base64,', 'data:image/webp;base64,']);

/** The first two characters of a name, in upper case. */
export const initials = (name) => Array.from(String(name ?? '')).slice(0, 2).join('').toUpperCase();
