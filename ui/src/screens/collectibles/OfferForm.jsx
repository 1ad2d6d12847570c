import { findCard } from '../../data/achievements.js';
import { MAX_OFFER_COPIES, RECIPIENT_PATTERN, availableCopies, giveChoices, normaliseRecipient, wantChoices } from './collectionLogic.js';

export const EMPTY_OFFER = { recipient: '', give: '', want: '', giveQty: 1, wantQty: 1 };

/** One side of an offer: the card and its copies. */
function OfferSide({ legend, label, empty, choices, card, onCard, copies, maxCopies, onCopies }) {
  return (
    <fieldset>
      <legend>{legend}</legend>
      <label className="collect-field">
        <span>{label}</span>
        <select required value={card} onChange={(event) => onCard(event.target.value)}>
          <option value="">{empty}</option>
          {choices.map((choice) => <option key={choice.id} value={choice.id}>{choice.label}</option>)}
        </select>
      </label>
      <label className="collect-field">
        <span>Copies</span>
        <input type="number" min="1" max={maxCopies} step="1" required value={copies} onChange={(event) => onCopies(event.target.value)} />
      </label>
    </fieldset>
  );
}

/** The offer form: a collector code, one available card to give and one card to ask for. */
export function OfferForm({ collection, offer, onChange, working, onReview }) {
  const gives = giveChoices(collection);
  const wants = wantChoices(offer.give);
  // At most five copies, and no more than are available (one until a card is chosen).
  const giveLimit = (cardId) => (cardId ? Math.max(1, Math.min(MAX_OFFER_COPIES, availableCopies(collection, cardId))) : 1);
  const ready = !working && gives.length > 0 && offer.give && offer.want && offer.give !== offer.want;
  const set = (patch) => onChange({ ...offer, ...patch });
  const review = (event) => {
    event.preventDefault();
    if (!ready || !event.currentTarget.reportValidity()) return;
    const give = findCard(offer.give);
    const want = findCard(offer.want);
    onReview({
      title: 'Send this trade offer?',
      text: `You reserve ${offer.giveQty} × ${give?.title ?? offer.give}. You request ${offer.wantQty} × ${want?.title ?? offer.want} from ${offer.recipient}. The recipient can accept or decline; you can cancel while pending.`,
      action: 'offer',
      data: {
        recipientCode: offer.recipient,
        requestId: crypto.randomUUID(),
        giveCardId: offer.give,
        wantCardId: offer.want,
        giveQty: Number(offer.giveQty),
        wantQty: Number(offer.wantQty),
      },
      success: 'Offer sent. Your offered copies are reserved.',
    });
  };
  return (
    <details className="collect-new-offer">
      <summary>Make a new offer</summary>
      <form className="collect-offer-form" aria-label="Make an offer" onSubmit={review}>
        <label className="collect-field">
          <span>Recipient collector code</span>
          <input type="text" required pattern={RECIPIENT_PATTERN} placeholder="R-123456ABCDEF" autoComplete="off"
            spellCheck={false} value={offer.recipient} onChange={(event) => set({ recipient: normaliseRecipient(event.target.value) })} />
        </label>
        <OfferSide legend="You give" label="Available card" empty="Choose one of your cards" choices={gives} card={offer.give}
          onCard={(give) => set({ give, want: give === offer.want ? '' : offer.want, giveQty: Math.min(Number(offer.giveQty), giveLimit(give)) })}
          copies={offer.giveQty} maxCopies={giveLimit(offer.give)} onCopies={(giveQty) => set({ giveQty })} />
        <OfferSide legend="You receive" label="Requested card" empty="Choose the card you want" choices={wants} card={offer.want}
          onCard={(want) => set({ want })} copies={offer.wantQty} maxCopies={MAX_OFFER_COPIES} onCopies={(wantQty) => set({ wantQty })} />
        <div className="collect-actions">
          <button type="submit" className="collect-button" disabled={!ready}>Review offer</button>
          {gives.length ? null : <p className="collect-notice">Claim a free card pack before sending an offer.</p>}
        </div>
      </form>
    </details>
  );
}
