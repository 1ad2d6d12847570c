// The page's reading of the launcher's tester-update status.

/** Until the core answers, nothing of the tester update is shown. */
export const INITIAL_UPDATE_VIEW = Object.freeze({ channel: 'disabled', status: 'disabled' });

export const UPDATE_STATUS_UNAVAILABLE = 'App update status is unavailable. Open Settings to retry.';

const MESSAGES = {
  idle: () => 'Automatic updates are off. You can still check manually.',
  checking: () => 'Checking for a new tester build…',
  paused: () => 'The download is paused. Check again when you are ready to retry.',
  downloading: (version) => `Downloading ${version || 'the next build'} in the background…`,
  ready: (version) => `Version ${version} is ready. Restart when it suits you.`,
  current: () => 'You have the latest tester build.',
  error: () => 'The update could not finish. Your current app is unchanged.',
  offline: () => 'Updates are paused in offline mode.',
  installing: () => 'Restarting to apply the verified update…',
};

/** The status line; offline mode speaks for every status but a build that is ready. */
export function launcherUpdateMessage(view) {
  if (view?.offline === true && view.status !== 'ready') return MESSAGES.offline();
  const message = Object.hasOwn(MESSAGES, view?.status) ? MESSAGES[view.status] : null;
  return message ? message(view.version) : 'Your app will check for tester updates shortly.';
}

const BUSY = new Set(['checking', 'downloading', 'installing']);
export const isLauncherUpdateBusy = (status) => BUSY.has(status);

/** A status reply the page takes: one naming its channel. */
export const isUpdateView = (reply) =>
  Boolean(reply) && typeof reply === 'object' && typeof reply.channel === 'string' && reply.channel !== '';

export function formatMegabytes(bytes) {
  const b = Math.max(0, Number(bytes) || 0);
  return `${(b / 1048576).toFixed(1)} MB`;
}

/** The download's whole percentage, at most 100; null without a known total. */
export function updatePercentage(view) {
  const total = Number(view?.total) || 0;
  if (!total) return null;
  return Math.min(100, Math.round(((Number(view.downloaded) || 0) * 100) / total));
}
