// The connected member's own profile: fields saved together against the service's revision, the
// avatar saved on its own as soon as it is framed. A failed save keeps the draft; after another
// account connects, saving waits until the member confirms the account they are saving to.
import { useEffect, useId, useRef, useState } from 'react';
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { AVATAR_COLOURS, avatarColour, initials, isPickedImageDataUrl } from '../kit/avatars.js';
import { AvatarFramingDialog, UNDECODABLE_IMAGE } from './AvatarFramingDialog.jsx';
import { ReviewLatestDialog } from './ReviewLatestDialog.jsx';
import { EditorPreview } from './EditorPreview.jsx';

const DM_POLICIES = [
  ['nobody', 'Nobody · inbox closed'],
  ['friends', 'Accepted friends only'],
  ['anyone', 'Anyone who can find my profile'],
];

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

// A conflict with a save made elsewhere shows in the service's sentence.
const mentionsConflict = (message) => /changed|revision/i.test(message);
const capital = (word) => word[0].toUpperCase() + word.slice(1);

export function ProfileEditor({ profile, accountKey, connected, request, chooseImage, onDirty, onPending, onAvatarSaved, onSaved,
  onCancel }) {
  const [draft, setDraft] = useState(() => draftOf(profile));
  const [baseline, setBaseline] = useState(() => draftOf(profile));
  const [saved, setSaved] = useState(profile || null);
  const [avatar, setAvatar] = useState(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [showReview, setShowReview] = useState(false);
  const [latest, setLatest] = useState(null);
  const [confirmed, setConfirmed] = useState(null);
  const openedWith = useRef(accountKey);
  const mounted = useRef(true);
  const ids = useId();

  const dirty = JSON.stringify(draft) !== JSON.stringify(baseline) || avatar !== null;
  const accountChanged = accountKey !== openedWith.current;
  const allowed = !accountChanged || (Boolean(accountKey) && confirmed === accountKey);
  const hidden = saved?.status === 'hidden';
  const lookLocked = saving || hidden || !allowed || !connected;

  useEffect(() => onDirty?.(dirty), [dirty, onDirty]);
  useEffect(() => onPending?.(saving), [saving, onPending]);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      onDirty?.(false);
      onPending?.(false);
    };
  }, [onDirty, onPending]);

  const edit = (field, value) => {
    setDraft((current) => ({ ...current, [field]: value }));
    setError('');
  };
  const takeRevision = (revision) => {
    setDraft((current) => ({ ...current, revision }));
    setBaseline((current) => ({ ...current, revision }));
  };
  const savedProfile = (reply) => (reply?.profile && typeof reply.profile === 'object' ? reply.profile : null);

  const pick = async () => {
    setError('');
    try {
      const picked = await chooseImage();
      if (picked === null || picked === undefined) return;
      if (!isPickedImageDataUrl(picked)) {
        setError(UNDECODABLE_IMAGE);
        return;
      }
      setAvatar({ dataUrl: picked, cropX: 50, cropY: 50 });
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    }
  };

  const saveAvatar = async (remove) => {
    if (!connected || !allowed) {
      setError('Review the connected account before changing its avatar.');
      return;
    }
    setSaving(true);
    setError('');
    const change = remove ? { remove: true } : { image: avatar.dataUrl, cropX: avatar.cropX, cropY: avatar.cropY };
    try {
      const reply = await request('avatar', { ...change, revision: draft.revision, accountKey });
      const next = savedProfile(reply);
      if (!mounted.current || !next) return;
      setSaved(next);
      onAvatarSaved?.(next);
      if (Number.isInteger(next.revision)) takeRevision(next.revision);
      setAvatar(null);
    } catch (failure) {
      if (!mounted.current) return;
      setError(failure.message);
      if (mentionsConflict(failure.message)) setShowReview(true);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const save = async (event) => {
    event.preventDefault();
    if (saving || !event.currentTarget.checkValidity()) return;
    if (!connected || !allowed) {
      setError('Review the connected account before saving this draft.');
      return;
    }
    setSaving(true);
    setError('');
    const sent = draft;
    try {
      const reply = await request('profile', { ...sent, accountKey });
      if (!mounted.current) return;
      setBaseline(sent);
      onDirty?.(false);
      onSaved?.(savedProfile(reply) || { ...saved, ...sent });
    } catch (failure) {
      if (!mounted.current) return;
      setError(`${failure.message} Your current draft is still here.`);
      if (mentionsConflict(failure.message)) setShowReview(true);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const reviewLatest = async () => {
    setSaving(true);
    try {
      const reply = await request('snapshot');
      const own = savedProfile(reply);
      if (!own) throw new Error('Your profile is unavailable. Reconnect and try again.');
      if (mounted.current) setLatest(own);
    } catch (failure) {
      if (mounted.current) setError(failure.message);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };
  const adoptLatest = () => {
    if (Number.isInteger(latest.revision)) takeRevision(latest.revision);
    setSaved(latest);
    onAvatarSaved?.(latest);
    setLatest(null);
    setShowReview(false);
    setError('');
  };

  const saveBarStatus = saving ? 'Saving…' : dirty ? 'Unsaved changes' : saved ? 'All profile changes saved' : 'Private until you choose to publish';
  return (
    <div className="people-editor-layout">
      <form className="people-editor" onSubmit={save} aria-label="Your profile">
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
          <button type="button" className="people-button secondary" disabled={saving} onClick={reviewLatest}>
            Review latest profile, keep draft
          </button>
        ) : null}

        <fieldset disabled={saving || hidden}>
          <legend>01 / Your identity</legend>
          <label htmlFor={`${ids}-name`}>Display name</label>
          <input id={`${ids}-name`} required minLength={2} maxLength={60} autoComplete="nickname" value={draft.displayName}
            onChange={(event) => edit('displayName', event.target.value)} />
          <label htmlFor={`${ids}-handle`}>Unique handle</label>
          <div className="people-handle-input">
            <span aria-hidden="true">@</span>
            <input id={`${ids}-handle`} required minLength={4} maxLength={32} pattern="[a-z](?:[a-z0-9]|-){2,30}[a-z0-9]"
              autoCapitalize="none" spellCheck={false} aria-describedby={`${ids}-handle-hint`} value={draft.handle}
              onChange={(event) => edit('handle', event.target.value.toLowerCase())} />
          </div>
          <p className="people-hint" id={`${ids}-handle-hint`}>4–32 letters, numbers or hyphens. Start with a letter. Staff names are reserved.</p>
          <label htmlFor={`${ids}-bio`}>About you</label>
          <textarea id={`${ids}-bio`} rows={5} maxLength={1200} placeholder="What are you building, playing or bringing back?"
            value={draft.bio} onChange={(event) => edit('bio', event.target.value)} />
          <p className="people-hint">{draft.bio.length.toLocaleString('en-GB')} / 1,200 characters</p>
        </fieldset>

        <fieldset disabled={lookLocked}>
          <legend>02 / Your look</legend>
          <div className="people-avatar-controls">
            {saved ? <CommunityAvatar profile={saved} request={request} colour={draft.avatarColor} /> : (
              <span className={`people-avatar color-${avatarColour(draft.avatarColor)}`} aria-hidden="true">
                {draft.displayName ? initials(draft.displayName) : 'YOU'}
              </span>
            )}
            <div>
              <div className="people-avatar-buttons">
                <button type="button" className="people-button secondary" disabled={!saved} onClick={pick}>Choose avatar</button>
                {saved?.avatarVersion ? (
                  <button type="button" className="people-button secondary" onClick={() => saveAvatar(true)}>Remove avatar</button>
                ) : null}
              </div>
              <p className="people-hint">
                {saved ? 'PNG, JPEG or WebP · up to 1 MB. Avatar changes save immediately.' : 'Save your profile once to add an avatar.'}
              </p>
            </div>
          </div>
          <div className="people-colors" role="group" aria-label="Profile colour">
            {AVATAR_COLOURS.map((colour) => (
              <button key={colour} type="button" className={`people-swatch color-${colour}`} aria-label={`${capital(colour)} profile colour`}
                aria-pressed={draft.avatarColor === colour} onClick={() => edit('avatarColor', colour)}>
                {draft.avatarColor === colour ? '✓' : ''}
              </button>
            ))}
          </div>
        </fieldset>

        <fieldset disabled={saving || hidden}>
          <legend>03 / Your presence</legend>
          <label className="people-toggle">
            <input type="checkbox" checked={draft.creator} onChange={(event) => edit('creator', event.target.checked)} />
            <span><strong>I make or maintain community projects</strong>
              Adds a self-declared creator label. This does not verify a seller or grant selling rights.</span>
          </label>
          <label className="people-toggle">
            <input type="checkbox" checked={draft.isPublic} onChange={(event) => edit('isPublic', event.target.checked)} />
            <span><strong>Publish my profile</strong>
              Your name, handle, avatar and bio become publicly visible and searchable. Leave off to keep your profile private.</span>
          </label>
          <label htmlFor={`${ids}-dm`}>Who can message you</label>
          <select id={`${ids}-dm`} value={draft.dmPolicy} aria-describedby={`${ids}-dm-hint`}
            onChange={(event) => edit('dmPolicy', event.target.value)}>
            {DM_POLICIES.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
          </select>
          <p className="people-hint" id={`${ids}-dm-hint`}>
            This does not publish your profile. The setting applies to new messages and existing conversations. Blocking always
            stops messages in both directions.
          </p>
        </fieldset>

        <div className="people-savebar">
          <span role="status">{saveBarStatus}</span>
          <button type="button" className="people-button secondary" disabled={saving} onClick={onCancel}>Cancel</button>
          <button type="submit" className="people-button" disabled={saving || hidden || !allowed || !connected}>
            {draft.isPublic ? 'Save public profile' : 'Save private profile'}
          </button>
        </div>
      </form>
      <EditorPreview draft={draft} />
      {avatar ? (
        <AvatarFramingDialog avatar={avatar} setAvatar={setAvatar} error={error} saving={saving} onSave={() => saveAvatar(false)}
          onClose={() => setAvatar(null)} onUndecodable={() => {
            setAvatar(null);
            setError(UNDECODABLE_IMAGE);
          }} />
      ) : null}
      {latest ? <ReviewLatestDialog latest={latest} onKeep={() => setLatest(null)} onAdopt={adoptLatest} /> : null}
    </div>
  );
}
