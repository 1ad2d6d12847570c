// Site-relative links of the page belong to the web service: inside the host they are made
// absolute so that the host's link handling opens them in the default browser.

export function rewriteSiteLink(event, origin) {
  const path = typeof event.composedPath === 'function' ? event.composedPath() : [];
  const link = path.find((node) => node && node.tagName === 'A');
  if (!link) return false;
  const value = link.getAttribute('href');
  if (!value || !value.startsWith('/') || value.startsWith('//') || value.includes('\\')) return false;
  const privacy = value === '/desktop-privacy';
  if (!privacy && link.getAttribute('target') !== '_blank') return false;
  let resolved;
  try {
    resolved = new URL(value, origin);
  } catch {
    return false;
  }
  if (resolved.origin !== new URL(origin).origin) return false;
  link.setAttribute('href', resolved.href);
  if (privacy) link.setAttribute('target', '_blank');
  return true;
}
