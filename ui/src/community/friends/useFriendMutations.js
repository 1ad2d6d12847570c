// Every change on the Friends screen is a recoverable mutation: it carries a fresh requestKey and
// the account it was started under; when its answer is lost the page asks the service whether it
// was saved, and otherwise keeps it as an uncertain action that can be checked or sent again
// unchanged.
import { useState } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { outcomeUnknown, wasNeverSent } from '../kit/communityErrors.js';

function doneText(action, reply) {
  switch (action) {
    case 'send':
      if (reply?.state === 'accepted') return 'You’re already friends. The list is refreshed.';
      if (reply?.direction === 'incoming') return 'This member already sent you a request. Review Incoming requests to accept it.';
      return 'Friend request sent.';
    case 'accept': return 'Friend request accepted.';
    case 'decline': return 'Request declined.';
    case 'cancel': return 'Request cancelled.';
    case 'remove': return 'Friend removed.';
    case 'block': return 'Member blocked. The friendship and pending requests were removed.';
    case 'unblock': return 'Member unblocked. No friendship was restored.';
    case 'report': return 'Your report was sent privately to moderators.';
    default: return 'Your change is saved.';
  }
}

const accountChangedFailure = (failure) => failure.code === 'account_changed' || failure.message.includes('Your account changed.');

export function useFriendMutations({ request, leave, list, pendingRef, setModal, setNotice, focusHeading }) {
  const { guard, setDirty, setPending } = leave;
  const { snapshotRef, setError, load } = list;
  const [pending, setPendingState] = useState(false);
  const [uncertain, setUncertain] = useState(null);

  const markPending = (on) => {
    pendingRef.current = on;
    setPending(on);
    setPendingState(on);
  };

  const complete = async (action, reply, replayed, account) => {
    setDirty(false);
    setModal(null);
    setUncertain(null);
    const fresh = await load();
    if (!fresh) setNotice('Your action was saved. Refresh the list to see its current status.');
    else if (fresh.accountKey !== account) setNotice('The action finished for your previously connected account.');
    else if (replayed) setNotice('Your earlier action was saved. The list is refreshed.');
    else setNotice(doneText(action, reply));
    focusHeading();
  };

  const mutate = async (action, payload, requestKey = newRequestKey()) => {
    if (pendingRef.current) return false;
    const account = payload.accountKey ?? snapshotRef.current.accountKey;
    const sent = { ...payload, requestKey, accountKey: account };
    markPending(true);
    setError('');
    try {
      const reply = await request(action, sent);
      await complete(action, reply, Boolean(reply?.replayed), account);
      return true;
    } catch (failure) {
      // Refused before it left: the change is not unknown, only not made.
      if (!wasNeverSent(failure) && account === snapshotRef.current.accountKey) {
        try {
          const saved = await request('request', { key: requestKey });
          await complete(action, saved, true, account);
          return true;
        } catch {
          // Nothing saved under that key: the failure below stands.
        }
      }
      setError(failure.message);
      if (outcomeUnknown(failure)) setUncertain({ action, payload: sent, requestKey, accountKey: account });
      if (accountChangedFailure(failure)) {
        await load();
        setError(failure.message);
      }
      return false;
    } finally {
      markPending(false);
    }
  };

  const checkSaved = async () => {
    const held = uncertain;
    markPending(true);
    try {
      const saved = await request('request', { key: held.requestKey });
      await complete(held.action, saved, true, held.accountKey);
    } catch (failure) {
      setError(`${failure.message} Retrying uses the original action and identifier.`);
    } finally {
      markPending(false);
    }
  };
  const retry = () => mutate(uncertain.action, uncertain.payload, uncertain.requestKey);
  const dismiss = () => guard(() => {
    setModal(null);
    setUncertain(null);
    load();
  });

  return { pending, uncertain, setUncertain, mutate, checkSaved, retry, dismiss };
}

