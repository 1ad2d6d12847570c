import { AccountGate } from './AccountGate.jsx';
import { OfferForm } from './OfferForm.jsx';
import { TradeOffer } from './TradeOffer.jsx';
import { tradesInFilter } from './collectionLogic.js';

const FILTERS = [['pending', 'Pending'], ['history', 'Trade history'], ['all', 'All offers']];

const TRADING_OFF = {
  title: 'Turn trading off?', text: 'All your pending offers will be cancelled and reserved cards returned.',
  success: 'Trading disabled. Pending offers cancelled.',
};
const TRADING_ON = {
  title: 'Enable card trading?',
  text: 'Other collectors with your code can send offers. No trade happens until the recipient accepts.',
  success: 'Trading enabled.',
};

/** Trading with other collectors: the user's code, the trading switch, a new offer and the offer list. */
export function TradesTab({ collection, working, filter, onFilter, offer, onOffer, onConfirm, onConnect }) {
  const member = collection.member || {};
  const tradingOn = Boolean(member.tradingEnabled);
  const trades = tradesInFilter(collection.trades, filter);
  return (
    <div className="collect-trades">
      <header className="collect-series-head">
        <span className="collect-eyebrow">A FAIR SWAP, AGREED BY BOTH</span>
        <h2>Trade with a collector.</h2>
        <p>Offers reserve your cards for up to seven days. Both sides review the exact cards and quantities.</p>
      </header>
      {!collection.connected ? (
        <AccountGate onConnect={onConnect}>Connect your account to send and receive real trade offers.</AccountGate>
      ) : (
        <>
          <div className="collect-trade-identity">
            <div>
              <span className="collect-eyebrow">YOUR COLLECTOR CODE</span>
              <p className="collect-code">{String(member.code ?? '')}</p>
              <p>Share this code with someone you want to trade with. Your email and account ID stay private.</p>
            </div>
            <button type="button" className="collect-button secondary" disabled={working}
              onClick={() => onConfirm({ ...(tradingOn ? TRADING_OFF : TRADING_ON), action: 'trading', data: { enabled: !tradingOn } })}>
              {tradingOn ? 'Turn trading off' : 'Enable trading'}
            </button>
          </div>
          {tradingOn ? <OfferForm collection={collection} offer={offer} onChange={onOffer} working={working} onReview={onConfirm} /> : null}
          <section className="collect-offer-list" aria-labelledby="collect-offers-title">
            <div className="collect-offer-head">
              <h3 id="collect-offers-title">Your offers</h3>
              <label className="collect-field">
                <span>Show offers</span>
                <select value={filter} onChange={(event) => onFilter(event.target.value)}>
                  {FILTERS.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
                </select>
              </label>
            </div>
            {trades.length ? (
              trades.map((trade, index) => (
                <TradeOffer key={trade.id ?? index} trade={trade} collection={collection} working={working} onConfirm={onConfirm} />
              ))
            ) : (
              <div className="collect-empty">
                <h3>{filter === 'pending' ? 'No pending offers.' : 'No trade history yet.'}</h3>
                <p>New offers and their outcomes will appear here. Refresh to check for a reply.</p>
              </div>
            )}
          </section>
        </>
      )}
    </div>
  );
}
