// An open creator storefront with its follow and report actions and its published updates.
import { CreatorUpdateCard } from '../storefront/CreatorUpdateCard.jsx';
import { StorefrontView } from '../storefront/StorefrontView.jsx';

export function CreatorStorefrontPage({ front, request, accountKey, ask, navigate, onError, onOpenProfile, onOpenGame, onOpenForum }) {
  const { storefront, updates, storefrontLoading, loadStorefront } = front;
  return (
    <section className="creator-storefront-page">
      <button type="button" className="creator-back creator-text-button" onClick={() => navigate('directory')}>← All creators</button>
      {storefront ? (
        <>
          <StorefrontView storefront={storefront} request={request} identityKey={accountKey} onError={onError}
            onFollow={() => ask(storefront.following ? 'unfollow' : 'follow', { spaceId: storefront.spaceId, title: storefront.document?.title })}
            onReport={() => ask('report', { spaceId: storefront.spaceId, contentVersion: storefront.contentVersion, title: storefront.document?.title })}
            onOpenProfile={onOpenProfile} onOpenGame={onOpenGame} onOpenForum={onOpenForum} />
          <section className="creator-public-updates">
            <h2 className="creator-section-heading">From the workshop</h2>
            {updates.items.length ? (
              <div className="creator-feed">
                {updates.items.map((update) => (
                  <CreatorUpdateCard key={update.id} update={update}
                    onReport={(u) => ask('report', { spaceId: storefront.spaceId, updateId: u.id, contentVersion: u.contentVersion, title: u.title, body: u.body })} />
                ))}
              </div>
            ) : <p className="creator-muted">No published updates yet.</p>}
            {updates.nextCursor ? (
              <button type="button" className="people-button secondary creator-load" disabled={storefrontLoading}
                onClick={() => loadStorefront(updates.nextCursor)}>Load older updates</button>
            ) : null}
          </section>
        </>
      ) : storefrontLoading ? <p role="status">Opening storefront…</p> : null}
    </section>
  );
}
