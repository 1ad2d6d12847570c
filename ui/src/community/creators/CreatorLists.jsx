// The list tabs of the creators screen: the sign-in box for private tabs, the heading and search,
// the cards (or the feed's update cards), the empty box and "Load more".
import { useId } from 'react';
import { BrandingImage } from '../storefront/BrandingImage.jsx';
import { CreatorUpdateCard } from '../storefront/CreatorUpdateCard.jsx';
import { accentClass, countText, sitePath, textOf } from '../storefront/storefrontText.js';
import { EMPTY_LISTS, LIST_HEADINGS } from './creatorsScreen.js';
import { GlyphStandIn } from '../../components/GlyphStandIn.jsx';

const SEARCH_LIMIT = 80;

function CreatorCard({ item, tab, request, identityKey, onOpenStorefront, onOpenWorkspace, onUnfollow }) {
  const mine = tab === 'mine';
  const available = mine || Boolean(item.available);
  const title = textOf(item.title);
  const tagline = textOf(item.tagline)
    || (mine ? 'A new home for your projects.' : available ? 'Explore this creator’s projects.' : 'This page is currently unavailable.');
  const facts = [];
  if (mine) {
    facts.push(textOf(item.role));
    facts.push(item.state === 'active' ? textOf(item.draftStatus) : textOf(item.state));
    if (item.isPublic) facts.push('Published');
  } else if (available) {
    facts.push(`${Number(item.projectCount) || 0} projects`);
    facts.push(tab === 'following' ? `${Number(item.unread) || 0} unread updates` : countText(item.followers, 'follower'));
  } else {
    facts.push('Name saved when followed');
  }
  return (
    <article className={`creator-card ${accentClass(item.color)}`}>
      <div className="creator-card-top">
        <BrandingImage assetId={available ? item.logoId : ''} request={request} title={title} color={item.color} identityKey={identityKey} />
        <div>
          <p className="creator-kicker">{item.kind === 'team' ? 'Creator team' : 'Independent'}</p>
          <h3>{title}</h3>
        </div>
      </div>
      <p className="creator-muted">{tagline}</p>
      <p className="creator-card-meta">{facts.filter(Boolean).join(' · ')}</p>
      <div className="creator-card-actions">
        {mine ? (
          <button type="button" className="people-button" onClick={() => onOpenWorkspace(item)}>Open workspace →</button>
        ) : available ? (
          <a className="people-button" href={`/creators/${encodeURIComponent(textOf(item.slug))}`} onClick={sitePath(() => onOpenStorefront(item.id))}>
            Visit storefront →
          </a>
        ) : (
          <button type="button" className="people-button secondary" onClick={() => onUnfollow(item)}>Unfollow</button>
        )}
      </div>
    </article>
  );
}

function EmptyBox({ mark, title, text, children }) {
  return (
    <div className="creator-empty">
      <span className="creator-empty-mark" aria-hidden="true">{mark}</span>
      <h2>{title}</h2>
      <p>{text}</p>
      {children}
    </div>
  );
}

export function CreatorLists({
  tab, snapshot, readable, checking, loading, mayCreate, request, search, searchText, onSearchText, onSearch, onClear,
  onConnect, onProfileSetup, onNavigate, onOpenStorefront, onUnfollow, onReport, onRead, onMore,
}) {
  const searchId = useId();
  const accountKey = snapshot.accountKey ?? null;
  if (tab !== 'directory' && !readable) {
    return (
      <EmptyBox mark="↗" title={checking && snapshot.connected ? 'Checking your connection…' : 'Make it your corner.'}
        text="Sign in to follow creators, keep up with their updates and build a workspace for your projects.">
        <button type="button" className="people-button" onClick={onConnect}>Connection</button>
      </EmptyBox>
    );
  }
  const items = snapshot.tab === tab ? snapshot.items : [];
  const [heading, text] = LIST_HEADINGS[tab];
  const openWorkspace = (item) => onNavigate('mine', { kind: 'workspace', id: item.id, manage: true, accountKey });
  const withoutProfile = tab === 'mine' && readable && !snapshot.profile;

  let body;
  if (withoutProfile) {
    body = (
      <EmptyBox mark="✳" title="Give your projects a name to stand behind." text="Set up your community profile first. Your profile can stay private.">
        <button type="button" className="people-button" onClick={onProfileSetup}>Set up profile ↗</button>
      </EmptyBox>
    );
  } else if (!items.length && loading) {
    body = <p className="creator-skeleton" role="status">Loading creators…</p>;
  } else if (!items.length && search) {
    body = <EmptyBox mark="✳" title="No matching creators." text="Try a different name or clear your search." />;
  } else if (!items.length) {
    const [emptyTitle, emptyText] = EMPTY_LISTS[tab];
    body = (
      <EmptyBox mark="✳" title={emptyTitle} text={emptyText}>
        {tab === 'directory' ? (
          readable ? <button type="button" className="people-button" onClick={() => onNavigate('mine')}>Open your workspaces</button>
            : <button type="button" className="people-button" onClick={onConnect}>Sign in to get started</button>
        ) : null}
        {tab === 'following' ? <button type="button" className="people-button" onClick={() => onNavigate('directory')}>Discover creators</button> : null}
      </EmptyBox>
    );
  } else if (tab === 'feed') {
    body = (
      <div className="creator-feed">
        {items.map((update) => (
          <CreatorUpdateCard key={update.id} update={update} onOpenCreator={onOpenStorefront} onReport={onReport} onRead={onRead} />
        ))}
      </div>
    );
  } else {
    body = (
      <div className="creator-grid">
        {items.map((item) => (
          <CreatorCard key={item.id} item={item} tab={tab} request={request} identityKey={accountKey}
            onOpenStorefront={onOpenStorefront} onOpenWorkspace={openWorkspace} onUnfollow={onUnfollow} />
        ))}
      </div>
    );
  }

  return (
    <section className="creator-list" aria-label={heading}>
      <div className="creator-section-toolbar">
        <div>
          <h2 className="creator-section-heading">{heading}</h2>
          <p className="creator-muted">{text}</p>
        </div>
        {tab === 'mine' && mayCreate ? (
          <button type="button" className="people-button" onClick={() => onNavigate('mine', { kind: 'create', accountKey })}><GlyphStandIn>＋</GlyphStandIn> New workspace</button>
        ) : null}
      </div>
      {tab === 'feed' ? null : (
        <form className="creator-search" role="search" onSubmit={(event) => {
          event.preventDefault();
          onSearch(searchText);
        }}>
          <label htmlFor={searchId}>Search {tab === 'mine' ? 'your workspaces' : 'creators'}</label>
          <input id={searchId} type="search" maxLength={SEARCH_LIMIT} placeholder="Name or tagline…" value={searchText}
            onChange={(event) => onSearchText(event.target.value)} />
          <button type="submit" className="people-button">Search</button>
          {search ? <button type="button" className="people-button secondary" onClick={onClear}>Clear</button> : null}
        </form>
      )}
      {body}
      {snapshot.tab === tab && snapshot.nextCursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={loading} onClick={onMore}>
          {loading ? 'Loading…' : 'Load more'}
        </button>
      ) : null}
    </section>
  );
}
