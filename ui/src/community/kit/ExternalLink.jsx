// A link out of the app to a web address from the service or a member: only https addresses
// without credentials become links, and the launcher's opener opens them in the default browser.
// Anything else shows as plain text.
import { invoke, failureText } from '../../host/bridge.js';

/** The https address in `text`, without user name or password; null for anything else. */
export function safeExternalUrl(text) {
  if (typeof text !== 'string' || !/^https:\/\//i.test(text.trim())) return null;
  let url;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'https:' || !url.hostname || url.username || url.password) return null;
  return url.href;
}

/** Opens `url` through the core's opener (the host's link route), which admits web addresses only. */
export function openExternalUrl(url) {
  return invoke('plugin:opener|open_url', { url });
}

export function ExternalLink({ href, children, className, onError, ...rest }) {
  const url = safeExternalUrl(href);
  if (!url) return <span className={className}>{children ?? href}</span>;
  const open = (event) => {
    event.preventDefault();
    openExternalUrl(url).catch((failure) => onError?.(failure instanceof Error ? failure.message : failureText(failure)));
  };
  return (
    <a {...rest} className={className} href={url} target="_blank" rel="nofollow noopener noreferrer" onClick={open}>
      {children ?? url}
    </a>
  );
}
