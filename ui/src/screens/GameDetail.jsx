import { useRef, useState } from 'react';
import { Button } from '../components/Button.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { Icon } from '../components/Icon.jsx';
import { useApp } from '../shell/context.js';
import { CATALOGUE_IDS, supportFor } from '../data/catalogue.js';
import { formatPlaytime } from '../data/format.js';
import { GameSidebar } from './detail/GameSidebar.jsx';
import { ReleaseSection } from './detail/ReleaseSection.jsx';
import {
  DETAIL_TABS, NOTES_LIMIT, backPlace, formatDate, primaryDetailAction, tabAfterKey,
} from './screenLogic.js';

const SUPPORT_LABELS = { engine: 'Managed engine · install, update & repair', setup: 'Managed setup wizard' };

/** The page of one game: hero, the one primary action, tabs and the organisation column. */
export function GameDetail({ game, startTab = 'overview' }) {
  const app = useApp();
  const entry = app.entry(game.id);
  const running = app.running(game.id);
  const prefs = app.p(game.id);
  const activity = app.activity(game.id);
  const support = supportFor(game.id);
  const preparation = (app.state.preparations || []).find((item) => item.gameId === game.id);
  const downloading = app.activeDownloads.some((job) => job.gameId === game.id);
  // The collectibles tab arrives with the game's achievement series.
  const tabs = DETAIL_TABS.filter(([key]) => key !== 'achievements');
  const keys = tabs.map(([key]) => key);
  const [tab, setTab] = useState(keys.includes(startTab) ? startTab : 'overview');
  const [notes, setNotes] = useState(prefs.notes);
  const tabRefs = useRef({});

  const action = primaryDetailAction({ gameId: game.id, entry, running, preparation });
  const blocked = { host: !app.native, busy: Boolean(app.busy), download: downloading };
  const actionDisabled = action.disabledBy.some((reason) => blocked[reason]);
  const runAction = () => {
    if (action.kind === 'cancel-preparation') app.mutate('cancel_preparation', { gameId: game.id });
    else if (action.kind === 'prepare') app.mutate('prepare_original_data', { gameId: game.id });
    else if (action.kind === 'stop') app.mutate('stop_game', { gameId: game.id });
    else if (action.kind === 'launch') app.launch(game.id);
    else app.importGame(game.id, null);
  };
  const onTabKey = (event) => {
    const next = tabAfterKey(keys, tab, event.key);
    if (!next) return;
    event.preventDefault();
    setTab(next);
    tabRefs.current[next]?.focus();
  };
  const saveNotes = async () => {
    if (await app.updatePreference(game.id, { notes })) app.setNotice('Local notes saved.');
  };
  const setupTool = entry?.managed && support.mode === 'setup';
  const needsData = entry?.managed && support.recipe?.setup;

  return (
    <section className="game-detail game-page">
      <button type="button" className="text-button back-link" onClick={app.backToShelf}>
        <Icon name="back" /> Back to {backPlace(app.tab, app.collection, app.prefs.collections)}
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
          <Button secondary={Boolean(action.secondary)} icon={action.icon} disabled={actionDisabled} onClick={runAction}>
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
              <>
                <h2>A familiar world. Fresh possibilities.</h2>
                <p>{game.description}</p>
                <div className="requirements">
                  <Icon name="shield" />
                  <div>
                    <h3>Before you play</h3>
                    <p className="support-label">{SUPPORT_LABELS[support.mode] || 'Manual installation'}</p>
                    <p>{support.notes}</p>
                    {needsData ? (
                      <Button
                        secondary
                        icon="folder"
                        disabled={!app.native || Boolean(app.busy) || downloading || preparation?.status === 'preparing' || Boolean(running)}
                        onClick={() => app.mutate('prepare_original_data', { gameId: game.id })}
                      >
                        {entry.dataPrepared ? 'Rebuild original data' : 'Prepare original data'}
                      </Button>
                    ) : null}
                    {preparation ? <p role="status">{preparation.message}</p> : null}
                    {game.requirements ? <p>{game.requirements}</p> : null}
                    <p>
                      Engine downloads do not include original game data. Follow the developer’s instructions for the files
                      your copy requires.
                    </p>
                    <div className="requirement-links">
                      {game.source ? (
                        <button type="button" className="text-button" disabled={!app.native}
                          onClick={() => app.mutate('open_project', { gameId: game.id })}>
                          Developer documentation <Icon name="external" />
                        </button>
                      ) : null}
                      {CATALOGUE_IDS.has(game.id) ? (
                        <button type="button" className="text-button" onClick={() => app.nav('forums', '', game.id)}>
                          <Icon name="people" /> Community discussions
                        </button>
                      ) : null}
                    </div>
                  </div>
                </div>
                {game.source ? <ReleaseSection game={game} /> : null}
              </>
            ) : null}
            {tab === 'notes' ? (
              <>
                <h2>Your own field notes.</h2>
                <p>Keep setup tips, mod lists and places to return to. Saved on this computer.</p>
                <label htmlFor="game-notes" className="sr-only">
                  Notes for {game.title}
                </label>
                <textarea
                  id="game-notes"
                  className="notes-field"
                  maxLength={NOTES_LIMIT}
                  rows={10}
                  placeholder="Next time I play…"
                  value={notes}
                  onChange={(event) => setNotes(event.target.value)}
                />
                <div className="notes-foot">
                  <span>{notes.length.toLocaleString('en-GB')} / 4,000</span>
                  <Button icon="check" disabled={Boolean(app.busy) || notes === prefs.notes} onClick={saveNotes}>
                    Save notes
                  </Button>
                </div>
              </>
            ) : null}
            {tab === 'manage' ? (
              entry ? (
                <div className="manage-files" data-later="files">
                  <p className="file-summary">
                    <span>EXECUTABLE</span>
                    <code>{entry.executable}</code>
                  </p>
                </div>
              ) : (
                <EmptyState
                  title="Bring your copy along."
                  action={
                    <Button icon="plus" disabled={!app.native || Boolean(app.busy)} onClick={() => app.importGame(game.id, null)}>
                      Add existing executable
                    </Button>
                  }
                >
                  Add a local executable to unlock launch options, verification and file management.
                </EmptyState>
              )
            ) : null}
          </div>
        </div>
        <GameSidebar game={game} />
      </div>
    </section>
  );
}
