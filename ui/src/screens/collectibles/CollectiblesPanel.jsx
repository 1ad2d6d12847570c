import { useState } from 'react';
import { failureText } from '../../host/bridge.js';
import { SERIES, findSeries } from '../../data/achievements.js';
import { AchievementsTab } from './AchievementsTab.jsx';
import { CardsTab } from './CardsTab.jsx';
import { TradesTab } from './TradesTab.jsx';
import { EMPTY_OFFER } from './OfferForm.jsx';
import { CollectConfirmDialog } from './CollectConfirmDialog.jsx';
import { incomingPendingCount } from './collectionLogic.js';

const TABS = [['achievements', 'Achievements'], ['cards', 'Trading cards'], ['trades', 'Trade offers']];

export const firstTabOf = (initialTab) => (initialTab === 'trade-history' ? 'trades' : TABS.some(([key]) => key === initialTab) ? initialTab : 'achievements');

/**
 * The tabs of the collectibles page with the panel's own state: its working flag, messages, the
 * pending confirmation, the card filters and the offer form.
 */
export function CollectiblesPanel({
  collection, merged, request, artwork, initialTab, fixedGame, selectedGame, onSelectGame, tracking, accountSlot, loading,
  loadError, onRetry, onConnect, progress, coverage, heading, children,
}) {
  const [tab, setTab] = useState(() => firstTabOf(initialTab));
  const [filter, setFilter] = useState(initialTab === 'trade-history' ? 'history' : 'pending');
  const [running, setRunning] = useState(false);
  const [success, setSuccess] = useState('');
  const [error, setError] = useState('');
  const [confirmation, setConfirmation] = useState(null);
  const [search, setSearch] = useState('');
  const [duplicatesOnly, setDuplicatesOnly] = useState(false);
  const [offer, setOffer] = useState(EMPTY_OFFER);
  const [revealSpoilers, setRevealSpoilers] = useState(false);
  const working = running || loading;
  const series = findSeries(selectedGame) || SERIES[0];

  const perform = async (action, data, message) => {
    setRunning(true);
    setError('');
    setSuccess('');
    try {
      await request(action, data);
      setSuccess(message || 'Collection updated.');
      setConfirmation(null);
      if (action === 'offer') setOffer((previous) => ({ ...previous, recipient: '', give: '', want: '' }));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setRunning(false);
    }
  };
  const chooseTab = (key) => {
    setTab(key);
    setSuccess('');
    setError('');
  };
  const openConfirmation = (next) => {
    setError('');
    setConfirmation(next);
  };
  const pendingIncoming = incomingPendingCount(collection);

  return (
    <section className={['collectibles', `collect-view-${tab}`, fixedGame ? 'collectibles-in-game' : ''].filter(Boolean).join(' ')}
      aria-busy={loading}>
      <header className="collect-heading">
        <div>
          <span className="collect-eyebrow">YOUR REPLAY, REMEMBERED</span>
          {heading}
          <p>Progress from your games. Art to collect. A community to swap with.</p>
        </div>
        {accountSlot}
      </header>
      <div className="collect-tabs" role="group" aria-label="Collection sections">
        {TABS.map(([key, label]) => (
          <button key={key} type="button" aria-pressed={tab === key} onClick={() => chooseTab(key)}>
            {label}
            {key === 'trades' && pendingIncoming > 0 ? <span className="collect-count">{pendingIncoming}</span> : null}
          </button>
        ))}
      </div>
      {loadError ? (
        <div className="collect-error collect-load-error" role="alert">
          <p>{loadError}</p>
          <button type="button" className="collect-button secondary" onClick={onRetry}>Try again</button>
        </div>
      ) : null}
      {error ? <p className="collect-error" role="alert">{error}</p> : null}
      {success ? <p className="collect-success" role="status">{success}</p> : null}
      {loading ? <p className="collect-loading" role="status">Opening your collection…</p> : null}
      {!fixedGame && tab !== 'trades' ? (
        <label className="collect-field collect-series-select">
          <span>Game series</span>
          <select value={series.gameId} onChange={(event) => { onSelectGame(event.target.value); setSuccess(''); }}>
            {SERIES.map((s) => (
              <option key={s.gameId} value={s.gameId}>
                {s.title}{tab === 'achievements' && !s.adapter ? ' · reader pending' : ''}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      {tab === 'achievements' ? (
        <AchievementsTab series={series} merged={merged} tracking={tracking} working={working} revealSpoilers={revealSpoilers}
          onReveal={setRevealSpoilers} legacyManualCount={collection.legacyManualCount} progress={progress} coverage={coverage} />
      ) : null}
      {tab === 'cards' ? (
        <CardsTab series={series} collection={collection} working={working} artwork={artwork} search={search} onSearch={setSearch}
          duplicatesOnly={duplicatesOnly} onDuplicatesOnly={setDuplicatesOnly} onConfirm={openConfirmation} onPerform={perform}
          onConnect={onConnect} />
      ) : null}
      {tab === 'trades' ? (
        <TradesTab collection={collection} working={working} filter={filter} onFilter={setFilter} offer={offer} onOffer={setOffer}
          onConfirm={openConfirmation} onConnect={onConnect} />
      ) : null}
      {children}
      {confirmation ? (
        <CollectConfirmDialog confirmation={confirmation} error={error} working={working}
          onCancel={() => setConfirmation(null)}
          onConfirm={() => perform(confirmation.action, confirmation.data, confirmation.success)} />
      ) : null}
    </section>
  );
}
