import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText, invoke } from '../../host/bridge.js';
import { useActions, useViewPart } from '../../view/context.js';
import { CollectiblesPanel } from './CollectiblesPanel.jsx';
import { CollectionAccountTools } from './CollectionAccountTools.jsx';
import { ConnectForm } from './ConnectForm.jsx';
import { emptyCollection, mergeProgress, overCollection } from './collectionLogic.js';
import { loadProgressCoverage } from '../../data/progressSupport.js';

const OUTSIDE_HOST = 'Open Dorvo and connect an account to use cloud cards and trading.';
const CHECKED = 'Automatic progress checked. Detected unlocks sync while your account is connected.';

const requestCollection = (action, data = {}) => invoke('collectible_request', { action, data });

// What the page shows of the view: the host and offline flags, the local achievement journal,
// and the chosen game's place in the library and its older manual marks.
const collectiblesPicks = (view, gameId) => ({
  native: Boolean(view.native),
  offline: Boolean(view.settings?.offline),
  journal: view.state.automaticProgress || {},
  installed: Boolean(view.entry(gameId)),
  legacyCount: Object.keys(view.gamePrefs(gameId).achievements || {}).length,
  games: view.games,
});

/**
 * The collectibles page: the collection view from the web service (through the core), the local
 * achievement journal, the account connection and the panel. `fixedGame` shows one game's series
 * without the selector and the account tools.
 */
export function CollectiblesPage({ fixedGame = '', initialTab = 'achievements' }) {
  const [selectedGame, setSelectedGame] = useState(fixedGame || 'shipwright');
  const gameId = fixedGame || selectedGame;
  const app = useViewPart((view) => collectiblesPicks(view, gameId));
  const { mutate } = useActions();
  const { native, offline } = app;
  const [collection, setCollection] = useState(emptyCollection);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState('');
  const [connectOpen, setConnectOpen] = useState(false);
  const [code, setCode] = useState('');
  const [connecting, setConnecting] = useState(false);
  const [checked, setChecked] = useState('');
  const alive = useRef(true);
  const loads = useRef(0);
  const topRef = useRef(null);

  const [coverage, setCoverage] = useState(null);

  useEffect(() => {
    alive.current = true;
    loadProgressCoverage().then((loaded) => alive.current && setCoverage(loaded));
    return () => {
      alive.current = false;
    };
  }, []);

  // A newer load, or leaving the page, makes an older reply stale.
  const load = useCallback(async () => {
    const ticket = ++loads.current;
    if (!native || offline) {
      setCollection(emptyCollection);
      setLoading(false);
      return;
    }
    setLoading(true);
    setLoadError('');
    try {
      const reply = await requestCollection('snapshot');
      if (alive.current && ticket === loads.current) setCollection(overCollection(reply));
    } catch (failure) {
      if (alive.current && ticket === loads.current) setLoadError(failureText(failure));
    } finally {
      if (alive.current && ticket === loads.current) setLoading(false);
    }
  }, [native, offline]);

  useEffect(() => {
    load();
  }, [load]);

  const request = useCallback(async (action, data) => {
    setLoadError('');
    if (!native) throw OUTSIDE_HOST;
    const reply = await requestCollection(action, data);
    if (alive.current) setCollection(overCollection(reply));
    return reply;
  }, [native]);

  const showConnect = (toggle = false) => {
    setConnectOpen((open) => (toggle ? !open : true));
    topRef.current?.scrollIntoView?.({ block: 'start' });
    window.scrollTo(0, 0);
  };
  const closeConnect = () => {
    setConnectOpen(false);
    setCode('');
  };
  const connect = async () => {
    setConnecting(true);
    setLoadError('');
    try {
      await requestCollection('connect', { code: code.trim() });
      if (!alive.current) return;
      closeConnect();
      await load();
    } catch (failure) {
      if (alive.current) setLoadError(failureText(failure));
    } finally {
      if (alive.current) setConnecting(false);
    }
  };
  const disconnect = async () => {
    try {
      await requestCollection('disconnect');
    } catch {
      // Leaving the account is the user's intent; a failure changes nothing they can act on.
    }
    if (alive.current) setCollection(emptyCollection);
  };
  const openPortal = () => invoke('open_collection_portal').catch(() => {});
  const checkAndSync = async () => {
    setChecked('');
    if ((await mutate('check_game_progress')) === null) return;
    await load();
    if (alive.current) setChecked(CHECKED);
  };

  const { journal } = app;
  const merged = mergeProgress(collection.progress, journal.unlocked);
  const tracking = {
    native,
    installed: app.installed,
    status: journal.status?.[gameId] || null,
    source: journal.sources?.[gameId] || '',
    scanning: Boolean(journal.scanning),
    legacyCount: app.legacyCount,
  };
  const progress = {
    choose: () => mutate('choose_progress_source', { gameId, reset: false }),
    check: () => mutate('check_game_progress'),
    reset: () => mutate('choose_progress_source', { gameId, reset: true }),
  };
  const artwork = (id) => app.games.find((game) => game.id === id)?.image || '';
  const connectDisabled = !native || offline;

  const accountSlot = collection.connected ? (
    <button type="button" className="collect-button secondary" disabled={loading || connecting} onClick={load}>Refresh</button>
  ) : (
    <button type="button" className="collect-button" disabled={connectDisabled} onClick={() => showConnect()}>Connect account</button>
  );

  return (
    <div className="collectibles-page" ref={topRef}>
      {connectOpen ? (
        <ConnectForm code={code} onCode={setCode} connecting={connecting} offline={offline} native={native} onSubmit={connect}
          onCancel={closeConnect} onOpenPortal={openPortal} />
      ) : null}
      {checked ? <p className="collect-success" role="status">{checked}</p> : null}
      <CollectiblesPanel
        collection={collection} merged={merged} request={request} artwork={artwork} initialTab={initialTab} fixedGame={fixedGame}
        selectedGame={gameId} onSelectGame={setSelectedGame} tracking={tracking} accountSlot={accountSlot} loading={loading}
        loadError={loadError} onRetry={load} onConnect={() => showConnect()} progress={progress} coverage={coverage}
        heading={fixedGame ? <h2>Make this playthrough yours.</h2> : <h1>A little more to play for.</h1>}
      >
        {fixedGame ? null : (
          <CollectionAccountTools connected={collection.connected} offline={offline} loading={loading} connecting={connecting}
            connectDisabled={connectDisabled} onRefresh={load} onCheckAndSync={checkAndSync} onDisconnect={disconnect}
            onConnect={() => showConnect(true)} />
        )}
      </CollectiblesPanel>
    </div>
  );
}
