// Fixed facts of this build of the page.
export const PAGE_VERSION = '0.15.11';
export const WEB_SERVICE_ORIGIN = 'https://community.marrowvista.games';
export const POLL_INTERVAL_MS = 1500;
export const UPDATE_STATUS_INTERVAL_MS = 2000;
export const PREVIEW_REFUSAL = 'Open the Windows desktop app to use this feature.';
// The web service's two public host names: a pasted profile link must point at one of them.
export const WEB_SERVICE_HOSTS = (() => {
  const host = new URL(WEB_SERVICE_ORIGIN).hostname;
  return [host, `www.${host}`];
})();
