// Finds a member by handle or profile link, then offers what fits the relationship.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { parseMemberHandle } from '../kit/parseMemberHandle.js';
import { FriendContact } from './FriendContact.jsx';

function FoundMember({ found, own, pending, locked, avatarRequest, onRun }) {
  const { contact = {}, relationship, blockId } = found;
  const disabled = pending || locked;
  let body;
  if (found.isSelf) body = <p className="friend-state">This is your profile.</p>;
  else if (blockId) {
    body = (
      <>
        <p className="friend-state">You blocked this member. Unblocking does not restore a friendship.</p>
        <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onRun('unblock', { blockId })}>
          Unblock member
        </button>
      </>
    );
  } else if (relationship?.state === 'accepted') body = <p className="friend-state">✓ Already friends</p>;
  else if (relationship?.direction === 'outgoing') body = <p className="friend-state">Request sent · waiting for their response</p>;
  else {
    body = (
      <>
        <p className="friend-sharing">
          Your contact name <strong>{String(own?.displayName ?? '')}</strong> and handle <strong>@{String(own?.handle ?? '')}</strong>{' '}
          will be shared with {String(contact.displayName ?? '')}. Your private bio and avatar stay private.
        </p>
        {relationship?.direction === 'incoming' ? (
          <button type="button" className="people-button" disabled={disabled || !relationship.mayAccept}
            onClick={() => onRun('accept', { relationshipId: relationship.id, revision: relationship.revision, shareIdentity: true })}>
            Accept request
          </button>
        ) : (
          <button type="button" className="people-button" disabled={disabled || own?.status !== 'active'}
            onClick={() => onRun('send', { handle: contact.handle, shareIdentity: true })}>
            Send friend request
          </button>
        )}
      </>
    );
  }
  return (
    <div className="friend-found">
      <FriendContact contact={contact} avatarRequest={avatarRequest} />
      {contact.bio ? <p className="friend-found-bio">{String(contact.bio)}</p> : null}
      {body}
    </div>
  );
}

export function AddFriendDialog({ initialHandle, request, avatarRequest, own, pending, locked, feedback, onRun, onClose }) {
  const [text, setText] = useState(initialHandle || '');
  const [lookingUp, setLookingUp] = useState(false);
  const [found, setFound] = useState(null);
  const [error, setError] = useState('');
  const lookups = useRef(0);
  const id = useId();

  const lookUp = useCallback(async (value) => {
    const current = ++lookups.current;
    setFound(null);
    setError('');
    let handle;
    try {
      handle = parseMemberHandle(value);
    } catch (failure) {
      setError(failure.message);
      return;
    }
    setLookingUp(true);
    try {
      const reply = await request('lookup', { handle });
      if (current === lookups.current) setFound(reply && typeof reply === 'object' ? reply : null);
    } catch (failure) {
      if (current === lookups.current) setError(failure.message);
    } finally {
      if (current === lookups.current) setLookingUp(false);
    }
  }, [request]);

  useEffect(() => {
    if (initialHandle) lookUp(initialHandle);
    return () => {
      lookups.current += 1;
    };
  }, [initialHandle, lookUp]);

  const submit = (event) => {
    event.preventDefault();
    if (!event.currentTarget.checkValidity()) return;
    lookUp(text);
  };
  const busy = pending || lookingUp || locked;
  return (
    <CommunityDialog title="Add a friend" onClose={onClose} canClose={!pending} className="friend-dialog">
      <p>Find a member by their public handle or Dorvo profile link.</p>
      <form className="friend-lookup" onSubmit={submit}>
        <label htmlFor={id}>Handle or profile link</label>
        <div className="friend-lookup-row">
          <input id={id} required maxLength={500} placeholder="@their-handle" disabled={busy} value={text}
            onChange={(event) => setText(event.target.value)} />
          <button type="submit" className="people-button" disabled={busy}>{lookingUp ? 'Finding member…' : 'Find member'}</button>
        </div>
      </form>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {found ? <FoundMember found={found} own={own} pending={pending} locked={locked} avatarRequest={avatarRequest} onRun={onRun} /> : null}
      {feedback}
    </CommunityDialog>
  );
}
