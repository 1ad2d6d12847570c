// Inside the host, site-relative links of the web service open in the default browser.
import { useEffect } from 'react';
import { native } from '../host/bridge.js';
import { rewriteSiteLink } from './links.js';
import { WEB_SERVICE_ORIGIN } from '../data/config.js';

export function useSiteLinks() {
  useEffect(() => {
    if (!native) return undefined;
    const onClick = (event) => rewriteSiteLink(event, WEB_SERVICE_ORIGIN);
    document.addEventListener('click', onClick, true);
    return () => document.removeEventListener('click', onClick, true);
  }, []);
}
