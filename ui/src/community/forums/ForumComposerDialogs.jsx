// The composer's two reviews: a post already saved under this request, and the latest version
// of a post another window changed.
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { FormattedText } from '../kit/FormattedText.jsx';

function LatestBox({ record }) {
  return (
    <>
      {record?.title ? <h3>{String(record.title)}</h3> : null}
      <div className="forum-latest">
        {String(record?.body ?? '') ? <FormattedText text={String(record.body)} /> : <p>This post has been removed.</p>}
      </div>
    </>
  );
}

export function ForumComposerDialogs({ save, mode, onDirty, onSaved }) {
  const { saved, savedOpen, setSavedOpen, latest, setLatest, adoptLatest } = save;
  return (
    <>
      {saved && savedOpen ? (
        <CommunityDialog title="Your post was already saved" onClose={() => setSavedOpen(false)}>
          <p>A saved post was found for this request. Review it before retrying so the same post is not created twice.</p>
          <LatestBox record={saved} />
          <div className="people-dialog-actions">
            <button type="button" className="people-button secondary" onClick={() => setSavedOpen(false)}>Keep my draft</button>
            <button type="button" className="people-button" onClick={() => {
              onDirty?.(false);
              onSaved?.({ ...saved, recovered: true }, { mode });
            }}>Open saved post</button>
          </div>
        </CommunityDialog>
      ) : null}
      {latest ? (
        <CommunityDialog title="Review the latest post" onClose={() => setLatest(null)}>
          <p>Another window saved this version. Your draft is kept. Using this revision lets your next save replace the post with your draft.</p>
          <LatestBox record={latest} />
          <div className="people-dialog-actions">
            <button type="button" className="people-button secondary" onClick={() => setLatest(null)}>Keep reviewing</button>
            <button type="button" className="people-button" onClick={adoptLatest}>Use latest revision for my draft</button>
          </div>
        </CommunityDialog>
      ) : null}
    </>
  );
}
