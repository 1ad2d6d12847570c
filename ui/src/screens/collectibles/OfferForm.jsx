import { findCard } from '../../data/achievements.js';
import { MAX_OFFER_COPIES, RECIPIENT_PATTERN, availableCopies, giveChoices, normaliseRecipient, wantChoices } from './collectionLogic.js';

export const EMPTY_OFFER = { recipient: '', give: '', want: '', giveQty: 1, wantQty: 1 };

/** The offer form: a collector code, one available card to give and one card to ask for. */
export function OfferForm({ collection, offer, onChange, working, onReview }) {
  const gives = giveChoices(collection);
  const wants = wantChoices(offer.give);
  const giveMax = offer.give ? Math.min(MAX_OFFER_COPIES, availableCopies(collection, offer.give)) : 1;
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
        <fieldset>
          <legend>You give</legend>
          <label className="collect-field">
            <span>Available card</span>
            <select required value={offer.give}
              onChange={(event) => set({ give: event.target.value, want: event.target.value === offer.want ? '' : offer.want,
                giveQty: Math.min(Number(offer.giveQty), Math.max(1, Math.min(MAX_OFFER_COPIES, availableCopies(collection, event.target.value)))) })}>
              <option value="">Choose one of your cards</option>
              {gives.map((choice) => <option key={choice.id} value={choice.id}>{choice.label}</option>)}
            </select>
          </label>
          <label className="collect-field">
            <span>Copies</span>
            <input type="number" min="1" max={giveMax} step="1" required value={offer.giveQty}
              onChange={(event) => set({ giveQty: event.target.value })} />
          </label>
        </fieldset>
        <fieldset>
          <legend>You receive</legend>
          <label className="collect-field">
            <span>Requested card</span>
            <select required value={offer.want} onChange={(event) => set({ want: event.target.value })}>
              <option value="">Choose the card you want</option>
              {wants.map((choice) => <option key={choice.id} value={choice.id}>{choice.label}</option>)}
            </select>
          </label>
          <label className="collect-field">
            <span>Copies</span>
            <input type="number" min="1" max={MAX_OFFER_COPIES} step="1" required value={offer.wantQty}
              onChange={(event) => set({ wantQty: event.target.value })} />
          </label>
        </fieldset>
        <div className="collect-actions">
          <button type="submit" className="collect-button" disabled={!ready}>Review offer</button>
          {gives.length ? null : <p className="collect-notice">Claim a free card pack before sending an offer.</p>}
        </div>
      </form>
    </details>
  );
}
