import { TradingCard } from './TradingCard.jsx';
import { AccountGate } from './AccountGate.jsx';
import { findCard } from '../../data/achievements.js';
import { availableCopies, canCraftBadge, hasBadge, isClaimedToday, seriesCopies, visibleCards } from './collectionLogic.js';

const CRAFT = {
  title: 'Craft this set badge?',
  text: 'One available copy of each of the four cards will be used. The badge stays on your account; extra copies and cards reserved in offers are kept.',
  success: 'Set badge crafted.',
};

/** The selected series' four cards, its set badge and the daily pack. */
export function CardsTab({ series, collection, working, artwork, search, onSearch, duplicatesOnly, onDuplicatesOnly, onConfirm,
  onPerform, onConnect }) {
  const { gameId } = series;
  const { owned, copies } = seriesCopies(collection, series);
  const claimed = isClaimedToday(collection);
  const cards = visibleCards(collection, series, search, duplicatesOnly);
  const dropped = Array.isArray(collection.dropped) ? collection.dropped : [];
  return (
    <div className="collect-cards">
      <header className="collect-series-head">
        <span className="collect-eyebrow">SERIES 01 · FOUR PIECES OF A WORLD</span>
        <h2>{series.subtitle}</h2>
        <p>{`${owned} of 4 unique cards · ${copies} available copies`}</p>
        {hasBadge(collection, gameId) ? (
          <p className="collect-badge">✦ Set badge earned</p>
        ) : (
          <button type="button" className="collect-button secondary"
            disabled={working || !collection.connected || !canCraftBadge(collection, gameId)}
            onClick={() => onConfirm({ ...CRAFT, action: 'craft', data: { gameId } })}>
            Craft set badge
          </button>
        )}
      </header>
      {collection.connected ? (
        <div className="collect-pack">
          <p>
            {claimed
              ? 'Today’s pack is claimed. Your next pack unlocks at 00:00 UTC.'
              : 'Free daily pack · 3 cards · duplicates possible.'}
          </p>
          <button type="button" className="collect-button" disabled={working || claimed}
            onClick={() => onPerform('drop', { gameId }, 'Your three-card pack is open. New copies are in your collection.')}>
            Claim free daily pack
          </button>
        </div>
      ) : (
        <AccountGate heading="Your collection travels with you." onConnect={onConnect}>
          Connect your account to claim a free pack, collect duplicates and swap with other collectors.
        </AccountGate>
      )}
      {dropped.length ? (
        <p className="collect-latest">
          Latest pack: {dropped.map((cardId) => findCard(cardId)?.title ?? String(cardId)).join(' · ')}
        </p>
      ) : null}
      <div className="collect-toolbar">
        <label className="collect-field">
          <span>Find a card</span>
          <input type="search" placeholder="Search card titles…" value={search} onChange={(event) => onSearch(event.target.value)} />
        </label>
        <label className="collect-check">
          <input type="checkbox" checked={duplicatesOnly} onChange={(event) => onDuplicatesOnly(event.target.checked)} />
          <span>Duplicates only</span>
        </label>
      </div>
      {cards.length ? (
        <div className="trading-card-grid">
          {cards.map((card) => (
            <TradingCard key={card.id} card={card} series={series} copies={availableCopies(collection, card.id)} artwork={artwork(gameId)} />
          ))}
        </div>
      ) : (
        <div className="collect-empty">
          <h3>No cards match this view.</h3>
          <p>Try another title or show single copies.</p>
          <button type="button" className="collect-button secondary" onClick={() => { onSearch(''); onDuplicatesOnly(false); }}>
            Show all four cards
          </button>
        </div>
      )}
      <p className="collect-fine-print">
        One free pack per account each UTC day, across all series. Community collectibles have no cash value or game
        entitlement. Packs are free. Cards are independent of achievement completion. Available counts exclude cards
        reserved in outgoing offers.
      </p>
    </div>
  );
}
