// Finding the member to invite by handle or profile link, before the invitation is confirmed.
import { useId, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { parseMemberHandle } from '../kit/parseMemberHandle.js';
import { messageOf } from '../kit/communityErrors.js';


export function InviteLookupDialog({ request, accountKey, setDirty, onFound, onClose }) {
  const [text, setText] = useState('');
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState('');
  const [found, setFound] = useState(null);
  const id = useId();

  const find = async (event) => {
    event.preventDefault();
    if (searching) return;
    setError('');
    setFound(null);
    let handle;
    try {
      handle = parseMemberHandle(text);
    } catch (failure) {
      setError(messageOf(failure));
      return;
    }
    setSearching(true);
    try {
      const reply = await request('lookup', { handle });
      if (reply?.accountKey !== accountKey) throw new Error('Your account changed. Start this lookup again.');
      setFound({ recipientId: reply.recipientId, displayName: String(reply.contact?.displayName ?? ''), handle: String(reply.contact?.handle ?? handle) });
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setSearching(false);
    }
  };

  return (
    <CommunityDialog title="Invite an editor" onClose={onClose} canClose={!searching}>
      <form onSubmit={find}>
        <p>Find a public profile or an accepted private friend. The member must accept before receiving workspace access.</p>
        <label htmlFor={id}>Member handle or profile link</label>
        <input id={id} required value={text} onChange={(event) => {
          setText(event.target.value);
          setFound(null);
          setDirty(true);
        }} />
        {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
        <div className="people-dialog-actions">
          <button type="submit" className="people-button" disabled={searching}>{searching ? 'Finding…' : 'Find member'}</button>
        </div>
      </form>
      {found ? (
        <div className="creator-found">
          <p><strong>{found.displayName}</strong> <span className="creator-muted">@{found.handle}</span></p>
          <button type="button" className="people-button" onClick={() => onFound(found)}>Review invitation</button>
        </div>
      ) : null}
    </CommunityDialog>
  );
}
