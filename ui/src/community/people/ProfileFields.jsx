// The profile editor's three groups of fields: identity, look and presence.
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { AVATAR_COLOURS, avatarColour, initials } from '../kit/avatars.js';

export const DM_POLICIES = [
  ['nobody', 'Nobody · inbox closed'],
  ['friends', 'Accepted friends only'],
  ['anyone', 'Anyone who can find my profile'],
];
const capital = (word) => word[0].toUpperCase() + word.slice(1);

export function IdentityFields({ ids, draft, edit, disabled }) {
  return (
    <fieldset disabled={disabled}>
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
  );
}

export function LookFields({ draft, edit, saved, request, disabled, onPick, onRemove }) {
  return (
    <fieldset disabled={disabled}>
      <legend>02 / Your look</legend>
      <div className="people-avatar-controls">
        {saved ? <CommunityAvatar profile={saved} request={request} colour={draft.avatarColor} /> : (
          <span className={`people-avatar color-${avatarColour(draft.avatarColor)}`} aria-hidden="true">
            {draft.displayName ? initials(draft.displayName) : 'YOU'}
          </span>
        )}
        <div>
          <div className="people-avatar-buttons">
            <button type="button" className="people-button secondary" disabled={!saved} onClick={onPick}>Choose avatar</button>
            {saved?.avatarVersion ? (
              <button type="button" className="people-button secondary" onClick={onRemove}>Remove avatar</button>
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
  );
}

export function PresenceFields({ ids, draft, edit, disabled }) {
  return (
    <fieldset disabled={disabled}>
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
  );
}
