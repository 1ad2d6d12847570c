import { avatarColour } from '../kit/avatars.js';

export function EditorPreview({ draft }) {
  return (
    <aside className="people-editor-preview" aria-label="Profile preview">
      <p className="people-kicker">Your calling card / preview</p>
      <div className="people-preview-card">
        <div className={`people-preview-top color-${avatarColour(draft.avatarColor)}`}><span aria-hidden="true">↗</span></div>
        <div className="people-preview-copy">
          <h3>{draft.displayName || 'Your name'}</h3>
          <p className="people-handle">@{draft.handle || 'your-handle'}</p>
          <p className="people-status">{draft.isPublic ? 'Public when saved' : 'Private · only you'}</p>
          <p className="people-bio">{draft.bio || 'A little about you goes a long way.'}</p>
        </div>
      </div>
      <p className="people-footnote">Profile edits sync to your account. Your game files and local play history stay on your computer.</p>
    </aside>
  );
}
