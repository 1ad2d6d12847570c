// One change of a creators or curators page: bound to the account that opened it, sent with a
// fresh request key, confirmed by the receipt the service echoes, and kept (exact payload, key
// and hash) when its outcome is unknown, so the user can ask for its saved result or send the
// very same request again without losing the draft.
import { useCallback, useEffect, useRef, useState } from 'react';
import { hashCreatorChange } from '../rules/canonicalJson.js';
import { newRequestKey } from '../kit/lists.js';
import { useCommunityAccess } from './CommunityAccessContext.js';
import { CHANGE_TEXTS, MODES, changeAccess, keptAfterFailure, receiptMatches, receiptMismatch } from './confirmedChange.js';
import { messageOf } from '../kit/communityErrors.js';
import { useLatest } from '../../view/useLatest.js';


export function useConfirmedChange({ request, accountKey, active, onSaved, setPending, setDirty, hashRequest = hashCreatorChange }) {
  const access = useCommunityAccess();
  // The account this change belongs to, for the hook's whole life: it never sends for another.
  const original = useRef(accountKey);
  const inFlight = useRef(false);
  const mounted = useRef(true);
  const kept = useRef(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [uncertain, setUncertain] = useState(null);
  // Replies arrive after awaits: they read the page as it is then, not as it was when sent.
  const latest = useLatest({ request, accountKey, active, onSaved, setPending, setDirty, hashRequest, access });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const accessNow = () => {
    const now = latest.current;
    return changeAccess({ access: now.access, active: now.active, accountKey: now.accountKey, original: original.current });
  };
  const permitted = (mode) => (mode === MODES.check ? accessNow().mayCheck : Boolean(latest.current.active));

  const keep = useCallback((record) => {
    kept.current = record;
    if (mounted.current) setUncertain(record);
    if (record) latest.current.setDirty?.(true);
  }, []);

  const release = () => {
    inFlight.current = false;
    latest.current.setPending?.(false);
    if (mounted.current) setBusy(false);
  };

  const attempt = useCallback(async (record, mode) => {
    const started = mode === MODES.send; // run() has already marked it in flight
    if (!permitted(mode) || latest.current.accountKey !== original.current || (!started && inFlight.current)) {
      if (started) release();
      return;
    }
    if (!started) {
      inFlight.current = true;
      setBusy(true);
      latest.current.setPending?.(true);
    }
    setError('');
    try {
      const { request: send } = latest.current;
      const reply = mode === MODES.check
        ? await send('request', { key: record.payload.requestKey })
        : await send(record.action, record.payload);
      if (!mounted.current) return;
      if (latest.current.accountKey !== original.current || !permitted(mode)) {
        keep(record);
        return;
      }
      if (!receiptMatches(reply, record)) throw receiptMismatch();
      keep(null);
      latest.current.onSaved?.(reply);
    } catch (failure) {
      if (!mounted.current) return;
      setError(messageOf(failure));
      // An answer that came back under another account says nothing about the original request.
      const switched = latest.current.accountKey !== original.current;
      keep(switched ? record : keptAfterFailure(mode, failure, record, kept.current));
    } finally {
      release();
    }
  }, [keep]);

  const run = useCallback(async (action, data = {}) => {
    if (!accessNow().available || inFlight.current || kept.current) return;
    // Set before the first await, so a second click in the same moment finds it.
    inFlight.current = true;
    setBusy(true);
    latest.current.setPending?.(true);
    const payload = { ...data, requestKey: newRequestKey(), accountKey: original.current };
    let hash;
    try {
      hash = await latest.current.hashRequest(action, payload);
    } catch (failure) {
      release();
      if (mounted.current) setError(messageOf(failure));
      return;
    }
    if (!latest.current.active || latest.current.accountKey !== original.current) {
      release();
      return;
    }
    await attempt({ action, payload, hash }, MODES.send);
  }, [attempt]);

  const { mayCheck, available, suspended } = changeAccess({ access, active, accountKey, original: original.current });
  const locked = !available || busy || Boolean(uncertain);
  const check = () => uncertain && attempt(uncertain, MODES.check);
  const retry = () => uncertain && attempt(uncertain, MODES.retry);

  const feedback = (
    <div className="creator-change-feedback">
      {!available ? <p className="people-feedback" role="status">{CHANGE_TEXTS.accessChanged}</p> : null}
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {uncertain ? (
        <div className="creator-recovery">
          <h3>{CHANGE_TEXTS.unconfirmedTitle}</h3>
          <p>{CHANGE_TEXTS.unconfirmedText}</p>
          <div className="creator-card-actions">
            <button type="button" className="people-button" disabled={busy || !mayCheck} onClick={check}>{CHANGE_TEXTS.check}</button>
            <button type="button" className="people-button secondary" disabled={busy || !available} onClick={retry}>{CHANGE_TEXTS.retry}</button>
          </div>
        </div>
      ) : null}
      {(uncertain || !available) && access.connect ? (
        <button type="button" className="people-button secondary" disabled={busy} onClick={() => access.connect()}>
          {CHANGE_TEXTS.reconnect}
        </button>
      ) : null}
    </div>
  );

  return { suspended, run, busy, error, available, uncertain, locked, feedback };
}
