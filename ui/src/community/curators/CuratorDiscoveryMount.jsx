// Where the Discover shelf shows the curators' panel: its module and style sheet load on first
// use, and nothing shows until they have.
import { Suspense, lazy } from 'react';
import { loadLazyModule } from '../../view/lazy.js';

const Panel = lazy(() => loadLazyModule(() => import('./CuratorDiscoveryPanel.jsx'), [
  () => import('../styles/creators.css'), () => import('../styles/curators.css'),
]).then((module) => ({ default: module.CuratorDiscoveryPanel })));

export function CuratorDiscoveryMount() {
  return (
    <Suspense fallback={null}>
      <Panel />
    </Suspense>
  );
}
