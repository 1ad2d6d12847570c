import { useRef, useState } from 'react';
import { Button } from '../components/Button.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { Icon } from '../components/Icon.jsx';
import { useActions, useView } from '../view/context.js';
import { supportFor } from '../data/catalogue.js';
import { formatPlaytime } from '../data/format.js';
import { GameSidebar } from './detail/GameSidebar.jsx';
import { OverviewPanel } from './detail/OverviewPanel.jsx';
import { NotesPanel } from './detail/NotesPanel.jsx';
import { ManagePanel } from './detail/ManagePanel.jsx';
import { gameBlockers, isBlocked } from './detail/blockers.js';
import { useEngineFlows } from './detail/useEngineFlows.js';
import { CollectiblesPage } from './collectibles/CollectiblesPage.jsx';
import { findSeries } from '../data/achievements.js';
import { DETAIL_TABS, backPlace, formatDate, primaryDetailAction, tabAfterKey } from './screenLogic.js';

/** The page of one game: hero, the one primary action, tabs and the organisation column. */
export function GameDetail({ game, startTab = 'overview' }) {
  const app = useView();
  const actions = useActions();
  const entry = app.entry(game.id);
  const running = app.running(game.id);
  const activity = app.activity(game.id);
  const support = supportFor(game.id);
  const preparation = (app.state.preparations || []).find((item) => item.gameId === game.id);
  const downloading = app.activeDownloads.some((job) => job.gameId === game.id);
  const blockers = gameBlockers({ native: app.native, busy: app.busy, downloading, preparation, running });
  // Only a game with an achievement series has the collectibles tab.
  const tabs = DETAIL_TABS.filter(([key]) => key !== 'achievements' || findSeries(game.id));
  const keys = tabs.map(([key]) => key);
  const [tab, setTab] = useState(keys.includes(startTab) ? startTab : 'overview');
  const tabRefs = useRef({});

  const flows = useEngineFlows(game, entry);
  const action = primaryDetailAction({ gameId: game.id, entry, running, preparation });
  const runAction = () => {
    if (action.kind === 'cancel-preparation') flows.cancelPreparation();
    else if (action.kind === 'prepare') flows.prepare();
    else if (action.kind === 'stop') flows.stop();
    else if (action.kind === 'launch') actions.launch(game.id);
    else actions.importGame(game.id, null);
  };
  const onTabKey = (event) => {
    const next = tabAfterKey(keys, tab, event.key);
    if (!next) return;
    event.preventDefault();
    setTab(next);
    tabRefs.current[next]?.focus();
  };
  const setupTool = entry?.managed && support.mode === 'setup';

  return (
    <section className="game-detail game-page">
      <button type="button" className="text-button back-link" onClick={actions.backToShelf}>
        <Icon name="back" /> Back to {backPlace(app.screen, app.collection, app.prefs.collections)}
      </button>
      <div className="detail-hero">
        <GameArt game={game} covers={app.covers} hero />
        <div className="hero-shade" />
        <div className="detail-heading">
          <span className="eyebrow">
            {game.original} / {game.kind}
          </span>
          <h1>{game.title}</h1>
          <p>{game.developer || 'Your local installation'}</p>
        </div>
      </div>
      <div className="game-actionbar">
        <div className="primary-actions">
          <Button secondary={Boolean(action.secondary)} icon={action.icon} disabled={isBlocked(action.disabledBy, blockers)}
            onClick={runAction}>
            {action.label}
          </Button>
          {support.recipe && !entry ? (
            <small>{support.mode === 'setup' ? 'Or install the reviewed setup wizard below' : 'Or install a verified engine build below'}</small>
          ) : null}
        </div>
        <dl className="detail-stats">
          <div>
            <dt>{setupTool ? 'SETUP TOOL' : 'TRACKED PLAYTIME'}</dt>
            <dd>{setupTool ? 'Local build wizard' : formatPlaytime(activity.totalSeconds || 0)}</dd>
          </div>
          <div>
            <dt>LAST PLAYED</dt>
            <dd>{formatDate(activity.lastPlayed)}</dd>
          </div>
          {entry ? (
            <div>
              <dt>VERSION</dt>
              <dd>{entry.versionLabel || 'Imported copy'}</dd>
            </div>
          ) : null}
        </dl>
      </div>
      <div className="detail-layout">
        <div className="detail-content">
          <div className="tabs" role="tablist" aria-label="Game details">
            {tabs.map(([key, label]) => (
              <button
                key={key}
                ref={(node) => {
                  tabRefs.current[key] = node;
                }}
                id={`tab-${key}`}
                type="button"
                role="tab"
                aria-selected={tab === key}
                aria-controls="game-panel"
                tabIndex={tab === key ? 0 : -1}
                onClick={() => setTab(key)}
                onKeyDown={onTabKey}
              >
                {label}
              </button>
            ))}
          </div>
          <div className="detail-panel" id="game-panel" role="tabpanel" aria-labelledby={`tab-${tab}`}>
            {tab === 'overview' ? (
              <OverviewPanel game={game} entry={entry} preparation={preparation} blockers={blockers} />
            ) : null}
            <NotesPanel game={game} active={tab === 'notes'} />
            {tab === 'achievements' ? <CollectiblesPage fixedGame={game.id} /> : null}
            {tab === 'manage' ? <ManagePanel game={game} entry={entry} blockers={blockers} /> : null}
          </div>
        </div>
        <GameSidebar game={game} />
      </div>
    </section>
  );
}
