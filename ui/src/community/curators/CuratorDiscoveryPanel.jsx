// The Discover shelf's panel of the newest recommendations from followed curators. It asks the
// curators area directly and stays silent: nothing shows while it loads, on any failure, without
// a connected account with the curators permission, or when every entry is an ignored project.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../../host/bridge.js';
import { CATALOGUE_IDS } from '../../data/catalogue.js';
import { useActions, useViewPart } from '../../view/context.js';
import { communityArtwork } from '../projectArtwork.js';
import { discoveryPicks } from './curatorLists.js';
import { verdictLabel } from './RecommendationCard.jsx';

export function CuratorDiscoveryPanel() {
  const [items, setItems] = useState([]);
  const { native, offline, picks } = useViewPart((view) => ({
    native: view.native,
    offline: Boolean(view.settings?.offline),
    picks: discoveryPicks(items, (projectId) => Boolean(view.gamePrefs?.(projectId)?.ignored)),
  }));
  const { nav, openGame } = useActions();
  const seq = useRef(0);

  const load = useCallback(async () => {
    const current = ++seq.current;
    setItems([]);
    if (!native || offline) return;
    try {
      const reply = await invoke('curator_request', { action: 'snapshot', data: { view: 'feed' } });
      if (current !== seq.current) return;
      setItems(reply?.connected === true && reply?.needsCommunityGrant === false && Array.isArray(reply.items) ? reply.items : []);
    } catch {
      // The shelf works without the panel.
    }
  }, [native, offline]);

  useEffect(() => {
    load();
    const again = () => document.visibilityState !== 'hidden' && load();
    window.addEventListener('focus', again);
    document.addEventListener('visibilitychange', again);
    return () => {
      seq.current += 1;
      window.removeEventListener('focus', again);
      document.removeEventListener('visibilitychange', again);
    };
  }, [load]);

  if (!picks.length) return null;
  // A project outside the launcher's catalogue has no game page here: its web page opens instead.
  const open = (projectId) => (CATALOGUE_IDS.has(projectId) ? openGame(projectId)
    : invoke('open_catalogue_project', { gameId: projectId }).catch(() => {}));
  return (
    <section className="curator-discovery" aria-label="From the curators you follow">
      <div className="curator-discovery-heading">
        <p className="creator-kicker">A DIFFERENT PERSPECTIVE</p>
        <h2>From the curators you follow.</h2>
        <p>Published recommendations from your follows. Your local library stays on this device.</p>
        <button type="button" className="people-button secondary" onClick={() => nav('curators')}>Explore Curators</button>
      </div>
      <div className="curator-discovery-grid">
        {picks.map((entry) => {
          const { recommendation } = entry;
          const picture = communityArtwork(recommendation.projectId);
          const title = recommendation.project?.title || recommendation.projectId;
          return (
            <article key={entry.eventId ?? recommendation.id} className="curator-discovery-game">
              <button type="button" className="curator-game" onClick={() => open(recommendation.projectId)}>
                {picture ? <img src={picture} alt="" width="640" height="360" loading="lazy" />
                  : <span className="creator-media-placeholder" aria-hidden="true" />}
                <strong>{title}</strong>
              </button>
              <p className="creator-card-meta">{verdictLabel(recommendation.document?.verdict)} · {entry.curator?.title}</p>
              <p className="curator-body">{recommendation.document?.body}</p>
              <button type="button" className="creator-text-button" onClick={() => nav('curators')}>Read recommendations</button>
            </article>
          );
        })}
      </div>
    </section>
  );
}
