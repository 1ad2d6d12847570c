// The decisions of a confirmed change, apart from React: who may send or check it now, whether a
// reply is the receipt of the request that was sent, and which failures keep the request for a
// check of its saved result or an identical retry.
import { CommunityRequestError } from '../rules/communityRequestError.js';
import { wasNeverSent } from '../kit/communityErrors.js';

export const RECEIPT_MISMATCH = 'The saved receipt does not match this draft. Keep the draft and refresh the workspace.';

export const CHANGE_TEXTS = {
  accessChanged: 'Your account or workspace access is being checked or has changed. This draft stays in this window. Reconnect the original account to continue.',
  unconfirmedTitle: 'The result has not been confirmed.',
  unconfirmedText: 'Your original request is kept. Check its saved result first, or retry that exact request. Keep this window open.',
  check: 'Check saved result',
  retry: 'Retry original request',
  reconnect: 'Reconnect without losing this request',
};

/** A send is the first attempt; a retry repeats the kept request; a check asks for its saved receipt. */
export const MODES = Object.freeze({ send: 'send', retry: 'retry', check: 'check' });

export const receiptMismatch = () => new CommunityRequestError(RECEIPT_MISMATCH, 409, 'receipt_mismatch');

/** True when `reply` is the receipt of `record`: the same action, and the hash computed here. */
export const receiptMatches = (reply, record) =>
  Boolean(reply) && reply.action === record.action && reply.requestHash === record.hash;

/**
 * Whether the change bound to `original` may be sent, checked or shown now. A page that has
 * checked the current account (`access.canRead` true or false) decides checks; elsewhere the
 * owning screen's `active` flag does.
 */
export function changeAccess({ access = {}, active, accountKey, original }) {
  const sameAccount = accountKey === original;
  const pageDecides = access.canRead === true || access.canRead === false;
  return {
    mayCheck: pageDecides ? Boolean(access.canRead) && access.accountKey === original : Boolean(active) && sameAccount,
    available: Boolean(active) && sameAccount && Boolean(accountKey),
    suspended: Boolean(access.suspended) || access.canRead === false || !sameAccount,
  };
}

/**
 * Whether a failure leaves the outcome unknown, so the request must be kept: no status (the core's
 * own texts, a lost connection), a server error, a receipt that does not match, or a check that
 * found nothing saved yet. A refusal made before anything left the page is final.
 */
export function keepsRequest(mode, failure) {
  if (wasNeverSent(failure)) return false;
  const status = failure?.status;
  if (status === undefined || status === null) return true;
  if (status >= 500 || failure.code === 'receipt_mismatch') return true;
  return mode === MODES.check && status === 404;
}

/**
 * The kept request after `record` failed in `mode`: kept when the outcome is unknown; dropped
 * after a fresh send the service refused (the draft may be edited and sent again); otherwise the
 * request that was kept before.
 */
export function keptAfterFailure(mode, failure, record, kept) {
  if (keepsRequest(mode, failure)) return record;
  return mode === MODES.send ? null : kept;
}
