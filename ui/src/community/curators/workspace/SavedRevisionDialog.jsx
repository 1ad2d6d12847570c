// The newer saved revision of a curator page, offered beside the kept draft: load it, or keep the
// draft on it once reviewed.
import { useState } from 'react';
import { CommunityDialog } from '../../kit/CommunityDialog.jsx';
import { listOf } from '../../kit/lists.js';
import { languageName } from '../CuratorGuideView.jsx';

export function SavedRevisionDialog({ saved, suspended, onLoad, onKeep, onClose }) {
  const [reviewed, setReviewed] = useState(false);
  const document = saved.document || {};
  const series = listOf(document.series);
  return (
    <CommunityDialog title="Review the saved revision" onClose={onClose} suspended={suspended} className="creator-dialog">
      <div className="creator-dialog-scroll">
        <blockquote className="curator-report-game">
          <strong>{document.title}</strong>
          {document.tagline ? <p>{document.tagline}</p> : null}
          {document.about ? <p className="creator-update-body">{document.about}</p> : null}
          <p>Address: /curators/{document.slug} · Language: {languageName(document.language)} · Accent: {document.color}</p>
          <p>{listOf(document.featured).length} featured picks · Lists: {series.length ? series.map((list) => list.title).join(', ') : 'none'}</p>
        </blockquote>
        <p>Your local draft stays in the editor. You can reload this saved revision, or explicitly keep your draft on this selected base and save it afterward.</p>
        <label className="creator-check">
          <input type="checkbox" checked={reviewed} onChange={(event) => setReviewed(event.target.checked)} />
          <span>I reviewed this saved revision before keeping my own draft on it.</span>
        </label>
      </div>
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" disabled={!reviewed} onClick={onKeep}>Keep my draft</button>
        <button type="button" className="people-button" onClick={onLoad}>Load this saved revision</button>
      </div>
    </CommunityDialog>
  );
}
