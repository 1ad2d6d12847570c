// The Charts screen: the community's dated public charts through the core's `chart_request`,
// which answers from its saved copies when offline. Project pictures are the page's own.
import { useCallback } from 'react';
import { invoke } from '../host/bridge.js';
import { useViewPart } from '../view/context.js';
import { CATALOGUE_IDS } from '../data/catalogue.js';
import { withCommunityArtwork } from './projectArtwork.js';
import { ChartView } from './charts/ChartView.jsx';
import { pageChartReply } from './charts/chartPaging.js';
import { DEFAULT_CHART_SELECTION } from './charts/chartSelection.js';

const WITHOUT_HOST = 'Open Dorvo to load public charts, or visit Charts on the website.';

export function ChartsPage({ selection, onSelectionChange, onBrowse, onOpenGame, onOpenForum }) {
  const { native, offline } = useViewPart((view) => ({ native: view.native, offline: Boolean(view.settings?.offline) }));
  const request = useCallback(async (action, params) => {
    if (!native) throw new Error(WITHOUT_HOST);
    const reply = await invoke('chart_request', {
      action: action === 'snapshot' ? 'document' : 'history',
      kind: params.kind,
      period: params.period,
      snapshot: params.snapshot || null,
    });
    return action === 'snapshot' ? pageChartReply(reply, params) : reply;
  }, [native]);
  // A launcher project opens its game page; any other its page on the web service.
  const openGame = useCallback(async (gameId) => {
    if (CATALOGUE_IDS.has(gameId)) onOpenGame(gameId);
    else await invoke('open_catalogue_project', { gameId });
  }, [onOpenGame]);
  return (
    <div className="native-charts">
      <ChartView
        selection={selection || DEFAULT_CHART_SELECTION}
        onSelectionChange={onSelectionChange}
        request={request}
        refreshKey={offline ? 'offline' : 'online'}
        transformProject={withCommunityArtwork}
        onOpenGame={openGame}
        onOpenForum={onOpenForum}
        onBrowse={onBrowse}
      />
    </div>
  );
}
