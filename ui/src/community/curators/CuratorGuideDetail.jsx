// An open curator guide with its follow and report actions, each asking for a checked account
// with a community profile first.
import { CuratorGuideView } from './CuratorGuideView.jsx';

export function CuratorGuideDetail({ shownGuide, guideLoading, checking, request, accountKey, following, withProfile, openOverlay, navigate,
  onOpenGame, onOpenForum, onOpenProfile, onError }) {
  return (
    <div className="curator-guide-detail">
      <button type="button" className="creator-back creator-text-button" onClick={() => navigate('directory')}>← All curators</button>
      {guideLoading && !shownGuide ? <p role="status">Opening curator guide…</p> : null}
      {shownGuide ? (
        <CuratorGuideView guide={shownGuide} request={request} identityKey={accountKey} following={following}
          followDisabled={guideLoading || checking}
          onFollow={() => withProfile(() => openOverlay({ kind: following ? 'unfollow' : 'follow', guide: shownGuide }))}
          onReportPage={() => withProfile(() => openOverlay({ kind: 'report', selection: {
            kind: 'page', spaceId: shownGuide.id, contentVersion: shownGuide.contentVersion, guide: shownGuide } }))}
          onReportRecommendation={(entry) => withProfile(() => openOverlay({ kind: 'report', selection: {
            kind: 'recommendation', spaceId: shownGuide.id, contentVersion: entry.contentVersion, recommendation: entry,
            guide: shownGuide } }))}
          onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} onError={onError} />
      ) : null}
    </div>
  );
}
