import { formatDateTime } from '../screenLogic.js';
import { canAccept, cardTitle, isPending, offerSides, readTime, sideText, statusHeading } from './collectionLogic.js';

const when = (ms, text) => (ms === null ? null : <time dateTime={new Date(ms).toISOString()}>{text(ms)}</time>);

/** One offer from the user's side, with the actions that fit its direction and status. */
export function TradeOffer({ trade, collection, working, onConfirm }) {
  const incoming = trade.direction === 'incoming';
  const pending = isPending(trade);
  const { give, receive } = offerSides(trade);
  const tradingOn = Boolean(collection.member?.tradingEnabled);
  const enough = canAccept(collection, trade);
  const expires = readTime(trade.expiresAt);
  const created = readTime(trade.createdAt);
  const id = trade.id;
  return (
    <article className="collect-offer">
      <div className="collect-offer-copy">
        <span className="collect-eyebrow">
          {incoming ? 'INCOMING FROM' : 'SENT TO'} {String(trade.partnerCode ?? '')}
        </span>
        <h3>{pending ? 'Waiting for agreement' : statusHeading(trade.status)}</h3>
        <p><strong>You give:</strong> {sideText(give)}</p>
        <p><strong>You receive:</strong> {sideText(receive)}</p>
        {pending ? (
          <p className="collect-offer-time">Expires {when(expires, formatDateTime)}</p>
        ) : (
          <p className="collect-offer-time">Created {when(created, (ms) => new Date(ms).toLocaleDateString('en-GB'))}</p>
        )}
        {pending && incoming && !enough ? <p className="collect-notice">You do not have enough available copies.</p> : null}
      </div>
      {pending ? (
        <div className="collect-actions">
          {incoming ? (
            <>
              <button type="button" className="collect-button" disabled={working || !tradingOn || !enough}
                onClick={() => onConfirm({
                  title: 'Accept this exact swap?',
                  text: `Give ${give.qty} × ${cardTitle(give.cardId)} and receive ${receive.qty} × ${cardTitle(receive.cardId)}. The exchange completes immediately and cannot be cancelled afterwards.`,
                  action: 'accept', data: { id }, success: 'Trade accepted. Both collections have been updated.',
                })}>
                Review acceptance
              </button>
              <button type="button" className="collect-button secondary" disabled={working}
                onClick={() => onConfirm({
                  title: 'Decline this offer?', text: 'The sender’s reserved cards will be returned.',
                  action: 'decline', data: { id }, success: 'Offer declined.',
                })}>
                Decline
              </button>
            </>
          ) : (
            <button type="button" className="collect-button secondary" disabled={working}
              onClick={() => onConfirm({
                title: 'Cancel this offer?', text: 'Your reserved cards will return to your available collection.',
                action: 'cancel', data: { id }, success: 'Offer cancelled. Reserved cards returned.',
              })}>
              Cancel offer
            </button>
          )}
        </div>
      ) : null}
    </article>
  );
}

