// The cards of the curators screen's lists: a guide (Discover and Following) and a workspace.
import { avatarColour } from '../kit/avatars.js';
import { languageName } from './CuratorGuideView.jsx';
import { BrandingImage } from '../storefront/BrandingImage.jsx';

export function GuideCard({ item, onDiscover, request, identityKey, onExplore, onUnfollow }) {
  const available = item?.available !== false;
  const facts = [`${Number(item?.recommendationCount || 0)} recommendations`];
  if (onDiscover) facts.push(`${Number(item?.followers || 0)} followers`);
  if (Number(item?.unread) > 0) facts.push(`${Number(item.unread)} unread`);
  const kicker = `${item?.kind === 'team' ? 'CURATOR TEAM' : 'COMMUNITY CURATOR'}${item?.language ? ` · ${languageName(item.language)}` : ''}`;
  return (
    <article className={`creator-card color-${avatarColour(item?.color)}`}>
      <div className="creator-card-top">
        <BrandingImage assetId={item?.logoId} request={request} title={item?.title} color={item?.color} identityKey={identityKey} />
        <div>
          <p className="creator-kicker">{kicker}</p>
          <h3>{item?.title}</h3>
        </div>
      </div>
      <p>{available ? item?.tagline : 'This guide is no longer public. The name shown is the one you followed.'}</p>
      {available ? <p className="creator-card-meta">{facts.join(' · ')}</p> : null}
      <div className="creator-card-actions">
        {available ? (
          <button type="button" className="people-button" onClick={() => onExplore(item)}>Explore guide →</button>
        ) : (
          <button type="button" className="people-button secondary" onClick={() => onUnfollow(item)}>Unfollow unavailable guide</button>
        )}
      </div>
    </article>
  );
}

export function WorkspaceCard({ item, onOpen }) {
  let label = 'View workspace';
  if (item?.enabled) label = 'Open curator workspace';
  else if (item?.role === 'owner') label = 'Enable curator guide';
  return (
    <article className="creator-card">
      <p className="creator-kicker">{String(item?.kind || '').toUpperCase()} · {item?.role}</p>
      <h3>{item?.title}</h3>
      <p>{item?.enabled ? 'Curator guide enabled' : 'Private workspace · curation not enabled'}</p>
      <div className="creator-card-actions">
        <button type="button" className="people-button" onClick={() => onOpen(item)}>{label}</button>
      </div>
    </article>
  );
}
