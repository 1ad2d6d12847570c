// The private preview of the curator page draft, as the public guide would show it.
import { CommunityDialog } from '../../kit/CommunityDialog.jsx';
import { CuratorGuideView } from '../CuratorGuideView.jsx';

export function CuratorDraftPreview({ id, draft, approved, request, accountKey, onOpenGame, onOpenForum, onOpenProfile, onClose }) {
  return (
    <CommunityDialog title="Private curator draft preview" onClose={onClose} className="creator-dialog">
      <div className="creator-dialog-scroll">
        <CuratorGuideView preview guide={{ id, document: draft, recommendations: approved, credits: [] }} request={request}
          identityKey={accountKey} onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} />
      </div>
      <div className="people-dialog-actions">
        <button type="button" className="people-button" onClick={onClose}>Back to editing</button>
      </div>
    </CommunityDialog>
  );
}
