import { useRef, useState } from 'react';
import { DetailBackLink, DetailHero } from './detail/DetailHero.jsx';
import { DetailActionBar } from './detail/DetailActionBar.jsx';
import { GameSidebar } from './detail/GameSidebar.jsx';
import { OverviewPanel } from './detail/OverviewPanel.jsx';
import { NotesPanel } from './detail/NotesPanel.jsx';
import { ManagePanel } from './detail/ManagePanel.jsx';
import { CollectiblesPage } from './collectibles/CollectiblesPage.jsx';
import { findSeries } from '../data/achievements.js';
import { DETAIL_TABS, tabAfterKey } from './screenLogic.js';

/**
 * The page of one game: hero, the one primary action, tabs and the organisation column. The page
 * itself holds only the open tab; each part reads the view parts it shows.
 */
export function GameDetail({ game, startTab = 'overview' }) {
  // Only a game with an achievement series has the collectibles tab.
  const tabs = DETAIL_TABS.filter(([key]) => key !== 'achievements' || findSeries(game.id));
  const keys = tabs.map(([key]) => key);
  const [tab, setTab] = useState(keys.includes(startTab) ? startTab : 'overview');
  const tabRefs = useRef({});
  // The selected tab holds the focus, also after a click: WebKit does not focus a clicked
  // button, and the arrow keys move on from the focused tab.
  const choose = (next) => {
    setTab(next);
    tabRefs.current[next]?.focus();
  };
  const onTabKey = (event) => {
    const next = tabAfterKey(keys, tab, event.key);
    if (!next) return;
    event.preventDefault();
    choose(next);
  };

  return (
    <section className="game-detail game-page">
      <DetailBackLink />
      <DetailHero game={game} />
      <DetailActionBar game={game} />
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
                onClick={() => choose(key)}
                onKeyDown={onTabKey}
              >
                {label}
              </button>
            ))}
          </div>
          <div className="detail-panel" id="game-panel" role="tabpanel" aria-labelledby={`tab-${tab}`}>
            {tab === 'overview' ? <OverviewPanel game={game} /> : null}
            <NotesPanel game={game} active={tab === 'notes'} />
            {tab === 'achievements' ? <CollectiblesPage fixedGame={game.id} /> : null}
            {tab === 'manage' ? <ManagePanel game={game} /> : null}
          </div>
        </div>
        <GameSidebar game={game} />
      </div>
    </section>
  );
}
