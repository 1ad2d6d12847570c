// Finds the member a new private conversation is with. The lookup belongs to the account it was
// opened under: once another account is connected its form stops and its result is not offered.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { parseMemberHandle } from '../kit/parseMemberHandle.js';
import { messageOf } from '../kit/communityErrors.js';

const ACCOUNT_CHANGED = 'Your account changed. Close this lookup and start again.';

export function ConversationLookupDialog({ initialHandle = '', accountKey, request, avatarRequest, onChoose, onClose }) {
  const [text, setText] = useState(initialHandle);
  const [finding, setFinding] = useState(false);
  const [found, setFound] = useState(null);
  const [error, setError] = useState('');
  const [openedUnder] = useState(accountKey);
  const lookups = useRef(0);
  const id = useId();
  const accountChanged = accountKey !== openedUnder;

  const lookUp = useCallback(async (value) => {
    const current = ++lookups.current;
    setFound(null);
    setError('');
    setFinding(true);
    try {
      const reply = await request('lookup', { handle: parseMemberHandle(value) });
      if (current !== lookups.current) return;
      if (reply?.accountKey !== openedUnder) throw new Error(ACCOUNT_CHANGED);
      setFound(reply);
    } catch (failure) {
      if (current === lookups.current) setError(messageOf(failure));
    } finally {
      if (current === lookups.current) setFinding(false);
    }
  }, [request, openedUnder]);

  useEffect(() => {
    if (initialHandle) lookUp(initialHandle);
    return () => {
      lookups.current += 1;
    };
  }, [initialHandle, lookUp]);

  const submit = (event) => {
    event.preventDefault();
    if (finding || accountChanged || !text.trim()) return;
    lookUp(text);
  };
  const contact = found?.contact || {};
  const offered = found && !accountChanged;
  return (
    <CommunityDialog title="New private conversation" onClose={onClose} className="message-lookup-dialog">
      <p>Find a public profile or an accepted private friend. Their inbox preferences still apply.</p>
      {accountChanged ? <p className="people-feedback error" role="alert">{ACCOUNT_CHANGED}</p> : null}
      <form className="message-lookup" onSubmit={submit}>
        <label htmlFor={id}>Handle or profile link</label>
        <div className="message-lookup-row">
          <input id={id} autoComplete="off" spellCheck={false} maxLength={500} disabled={accountChanged} value={text}
            onChange={(event) => setText(event.target.value)} />
          <button type="submit" className="people-button" disabled={finding || accountChanged || !text.trim()}>
            {finding ? 'Finding…' : 'Find member'}
          </button>
        </div>
      </form>
      {error && !accountChanged ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {offered ? (
        <div className="message-found">
          <CommunityAvatar profile={contact} request={avatarRequest} />
          <div>
            <strong>{String(contact.displayName ?? '')}</strong>
            {contact.handle ? <span>@{String(contact.handle)}</span> : null}
            {found.canSend === false ? <p className="message-unavailable">{String(found.sendUnavailableReason || 'Sending is unavailable.')}</p> : null}
          </div>
          <button type="button" className="people-button" disabled={found.canSend === false && !found.conversationId}
            onClick={() => onChoose(found)}>{found.conversationId ? 'Open conversation' : 'Start conversation'}</button>
        </div>
      ) : null}
    </CommunityDialog>
  );
}
