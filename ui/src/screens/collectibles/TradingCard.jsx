import { useState } from 'react';
import { CARD_GLYPHS, copiesText, twoDigits } from './collectionLogic.js';

export const CARD_PLACEHOLDER = 'artwork/collectible-placeholder.svg';

/** One card of a series: the game's own picture (or the placeholder), its number and copies. */
export function TradingCard({ card, series, copies, artwork }) {
  const [failed, setFailed] = useState(false);
  const picture = !failed && artwork ? artwork : CARD_PLACEHOLDER;
  return (
    <article className={`trading-card card-number-${card.number} ${copies > 0 ? 'owned' : 'unowned'}`}>
      <div className="trading-card-art">
        <img src={picture} width="400" height="225" loading="lazy" alt={`${series.title} artwork`}
          onError={() => setFailed(true)} />
        <span className="trading-card-glyph" aria-hidden="true">{CARD_GLYPHS[card.number]}</span>
        <span className="trading-card-edition">SERIES 01 / {twoDigits(card.number)}</span>
      </div>
      <div className="trading-card-copy">
        <span className="collect-eyebrow">{series.title}</span>
        <h3>{card.title}</h3>
        <p>{copiesText(copies)}</p>
      </div>
    </article>
  );
}
