// The connected member's own profile: fields saved together against the service's revision, the
// avatar saved on its own as soon as it is framed. A failed save keeps the draft; after another
// account connects, saving waits until the member confirms the account they are saving to.
import { useEffect, useId, useRef, useState } from 'react';
import { avatarColour } from '../kit/avatars.js';
import { AvatarFramingDialog, UNDECODABLE_IMAGE } from './AvatarFramingDialog.jsx';
import { ReviewLatestDialog } from './ReviewLatestDialog.jsx';
import { EditorPreview } from './EditorPreview.jsx';
import { DM_POLICIES, IdentityFields, LookFields, PresenceFields } from './ProfileFields.jsx';
import { useProfileSaving } from './useProfileSaving.js';

export function draftOf(profile) {
  const p = profile || {};
  return {
    handle: typeof p.handle === 'string' ? p.handle : '',
    displayName: typeof p.displayName === 'string' ? p.displayName : '',
    bio: typeof p.bio === 'string' ? p.bio : '',
    avatarColor: avatarColour(p.avatarColor),
    isPublic: p.isPublic === true,
    creator: p.creator === true,
    dmPolicy: DM_POLICIES.some(([value]) => value === p.dmPolicy) ? p.dmPolicy : 'nobody',
    revision: Number.isInteger(p.revision) ? p.revision : 0,
  };
}

export function ProfileEditor({ profile, accountKey, connected, request, chooseImage, onDirty, onPending, onAvatarSaved, onSaved,
  onCancel }) {
  const [draft, setDraft] = useState(() => draftOf(profile));
  const [baseline, setBaseline] = useState(() => draftOf(profile));
  const [confirmed, setConfirmed] = useState(null);
  const openedWith = useRef(accountKey);
  const ids = useId();
  const accountChanged = accountKey !== openedWith.current;
  const allowed = !accountChanged || (Boolean(accountKey) && confirmed === accountKey);
  const saving = useProfileSaving({ profile, accountKey, connected, allowed, request, chooseImage, draft, setDraft, setBaseline, onDirty,
    onAvatarSaved, onSaved });
  const { saved, avatar, setAvatar, error, setError, showReview, latest, setLatest } = saving;
  const busy = saving.saving;

  const dirty = JSON.stringify(draft) !== JSON.stringify(baseline) || avatar !== null;
  const hidden = saved?.status === 'hidden';
  const lookLocked = busy || hidden || !allowed || !connected;

  useEffect(() => onDirty?.(dirty), [dirty, onDirty]);
  useEffect(() => onPending?.(busy), [busy, onPending]);
  useEffect(() => () => {
    onDirty?.(false);
    onPending?.(false);
  }, [onDirty, onPending]);

  const edit = (field, value) => {
    setDraft((current) => ({ ...current, [field]: value }));
    setError('');
  };

  const saveBarStatus = busy ? 'Saving…' : dirty ? 'Unsaved changes' : saved ? 'All profile changes saved' : 'Private until you choose to publish';
  return (
    <div className="people-editor-layout">
      <form className="people-editor" onSubmit={saving.save} aria-label="Your profile">
        {accountChanged ? (
          <label className="people-toggle people-feedback">
            <input type="checkbox" checked={Boolean(accountKey) && confirmed === accountKey} disabled={!connected}
              onChange={(event) => setConfirmed(event.target.checked ? accountKey : null)} />
            <span>
              The connected account changed. I reviewed saving this draft to {profile?.displayName || 'the current account'}.
            </span>
          </label>
        ) : null}
        {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
        {hidden ? (
          <p className="people-feedback error" role="alert">This profile is under moderation. Changes are unavailable until it is restored.</p>
        ) : null}
        {showReview ? (
          <button type="button" className="people-button secondary" disabled={busy} onClick={saving.reviewLatest}>
            Review latest profile, keep draft
          </button>
        ) : null}
        <IdentityFields ids={ids} draft={draft} edit={edit} disabled={busy || hidden} />
        <LookFields draft={draft} edit={edit} saved={saved} request={request} disabled={lookLocked} onPick={saving.pick}
          onRemove={() => saving.saveAvatar(true)} />
        <PresenceFields ids={ids} draft={draft} edit={edit} disabled={busy || hidden} />
        <div className="people-savebar">
          <span role="status">{saveBarStatus}</span>
          <button type="button" className="people-button secondary" disabled={busy} onClick={onCancel}>Cancel</button>
          <button type="submit" className="people-button" disabled={busy || hidden || !allowed || !connected}>
            {draft.isPublic ? 'Save public profile' : 'Save private profile'}
          </button>
        </div>
      </form>
      <EditorPreview draft={draft} />
      {avatar ? (
        <AvatarFramingDialog avatar={avatar} setAvatar={setAvatar} error={error} saving={busy} onSave={() => saving.saveAvatar(false)}
          onClose={() => setAvatar(null)} onUndecodable={() => {
            setAvatar(null);
            setError(UNDECODABLE_IMAGE);
          }} />
      ) : null}
      {latest ? <ReviewLatestDialog latest={latest} onKeep={() => setLatest(null)} onAdopt={saving.adoptLatest} /> : null}
    </div>
  );
}
