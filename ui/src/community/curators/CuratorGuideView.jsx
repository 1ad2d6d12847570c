// A curator guide: its branding and focus, its named lists, filters, and the recommendation cards.
// The list, verdict and search belong to the guide shown and start over for another guide.
import { useEffect, useId, useState } from 'react';
import { avatarColour } from '../kit/avatars.js';
import { VERDICT_LABELS, CURATOR_LANGUAGES } from '../rules/documentRules.js';
import { currentListId, featuredProjectIds, guideRecommendations } from './curatorLists.js';
import { BrandingImage } from '../storefront/BrandingImage.jsx';
import { RecommendationCard } from './RecommendationCard.jsx';
import { listOf } from '../kit/lists.js';

const SEARCH_LIMIT = 100;
export const languageName = (tag) => CURATOR_LANGUAGES.find((language) => language.tag === tag)?.label || tag || '';
const followerText = (count) => `${Number(count || 0).toLocaleString()} ${Number(count) === 1 ? 'follower' : 'followers'}`;

export function CuratorGuideView({ guide, request, identityKey, onFollow, followDisabled, following, onReportPage,
  onReportRecommendation, onOpenGame, onOpenForum, onOpenProfile, preview = false, onError }) {
  const document = guide?.document || {};
  const [listId, setListId] = useState('all');
  const [verdict, setVerdict] = useState('all');
  const [search, setSearch] = useState('');
  const searchId = useId();
  const verdictId = useId();
  useEffect(() => {
    setListId('all');
    setVerdict('all');
    setSearch('');
  }, [guide?.id]);
  const chosen = currentListId(guide, listId);
  const series = listOf(document.series);
  const list = series.find((entry) => entry.id === chosen);
  const shown = guideRecommendations(guide, { listId: chosen, verdict, search });
  const featured = featuredProjectIds(guide);
  const total = listOf(guide?.recommendations).length;
  const filtering = verdict !== 'all' || search.trim() !== '';
  const credits = listOf(guide?.credits);
  const curator = { id: guide?.id, title: document.title };
  let empty = null;
  if (!shown.length) {
    if (filtering) empty = ['No recommendations match these filters.', ''];
    else if (preview) empty = ['Your guide is taking shape.', 'Write and submit a recommendation, then select approved projects for your featured picks and lists.'];
    else empty = ['No public recommendations in this list.', 'Choose another list to keep exploring.'];
  }
  const openProfile = (handle) => (event) => {
    event.preventDefault();
    onOpenProfile?.(handle);
  };
  return (
    <section className={`curator-storefront creator-storefront color-${avatarColour(document.color)}${preview ? ' is-preview' : ''}`}
      aria-label={preview ? 'Private curator draft preview' : 'Curator guide'}>
      <BrandingImage banner assetId={document.bannerId} request={request} title={document.title} color={document.color}
        identityKey={identityKey} />
      <div className="creator-storefront-heading creator-brand">
        <BrandingImage assetId={document.logoId} request={request} title={document.title} color={document.color} identityKey={identityKey} />
        <div className="creator-brand-heading">
          <p className="creator-kicker">{preview ? 'PRIVATE DRAFT PREVIEW' : 'COMMUNITY CURATOR'}</p>
          <h2 className="curator-title">{document.title}</h2>
          {document.tagline ? <p>{document.tagline}</p> : null}
        </div>
        {!preview ? (
          <div className="creator-follow creator-follow-row">
            <button type="button" className="people-button" disabled={followDisabled} onClick={onFollow}>
              {following ? 'Following · manage' : 'Follow curator'}
            </button>
            <span>{followerText(guide?.followers)}</span>
            {document.language ? <span>{languageName(document.language)}</span> : null}
          </div>
        ) : null}
      </div>
      <div className="creator-storefront-content">
        <div className="curator-introduction">
          <div>
            <h3>Through this curator’s eyes.</h3>
            {document.about ? <p className="creator-update-body">{document.about}</p> : null}
            <p className="creator-muted">Recommendations are the curator’s opinions. Original game requirements appear on each project.</p>
          </div>
          {!preview && credits.length ? (
            <div className="curator-credits">
              <h3>On this guide</h3>
              {credits.map((credit) => (
                <a key={credit.handle} href={`/people/${encodeURIComponent(credit.handle || '')}`} onClick={openProfile(credit.handle)}>
                  <strong>{credit.displayName}</strong> <span>@{credit.handle}</span>
                </a>
              ))}
            </div>
          ) : null}
        </div>
        <div className="creator-subtabs" role="group" aria-label="Curated lists">
          <button type="button" aria-pressed={chosen === 'all'} onClick={() => setListId('all')}>
            All recommendations <span className="creator-tab-badge">{total}</span>
          </button>
          {series.map((entry) => (
            <button key={entry.id} type="button" aria-pressed={chosen === entry.id} onClick={() => setListId(entry.id)}>
              {entry.title} <span className="creator-tab-badge">{listOf(entry.projects).length}</span>
            </button>
          ))}
        </div>
        <div className="curator-public-filters">
          <div className="curator-filter">
            <label htmlFor={searchId}>Find a project in this guide</label>
            <input id={searchId} type="search" maxLength={SEARCH_LIMIT} placeholder="Project title or recommendation…" value={search}
              onChange={(event) => setSearch(event.target.value)} />
          </div>
          <div className="curator-filter">
            <label htmlFor={verdictId}>Verdict</label>
            <select id={verdictId} value={verdict} onChange={(event) => setVerdict(event.target.value)}>
              <option value="all">All verdicts</option>
              {Object.entries(VERDICT_LABELS).map(([value, label]) => <option key={value} value={value}>{label}</option>)}
            </select>
          </div>
          {filtering ? (
            <button type="button" className="people-button secondary" onClick={() => { setVerdict('all'); setSearch(''); }}>
              Clear filters
            </button>
          ) : null}
        </div>
        {list ? (
          <div className="creator-section-heading">
            <h3>{list.title}</h3>
            {list.description ? <p>{list.description}</p> : null}
          </div>
        ) : null}
        {shown.length ? (
          <div className="curator-recommendation-grid">
            {shown.map((entry) => (
              <RecommendationCard key={entry.id || entry.projectId} recommendation={entry} featured={chosen === 'all' && featured.has(entry.projectId)}
                onOpenGame={onOpenGame} onOpenForum={onOpenForum} onError={onError}
                onReport={onReportRecommendation ? () => onReportRecommendation(entry, curator) : null} />
            ))}
          </div>
        ) : (
          <div className="creator-empty">
            <h3>{empty[0]}</h3>
            {empty[1] ? <p>{empty[1]}</p> : null}
          </div>
        )}
        {!preview && onReportPage ? (
          <footer className="creator-storefront-footer">
            <p>Independent recommendations. Maintainer and seller approval are separate.</p>
            <button type="button" className="people-button secondary" onClick={onReportPage}>Report curator page</button>
          </footer>
        ) : null}
      </div>
    </section>
  );
}
