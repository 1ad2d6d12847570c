// An open curator workspace, loaded on first use; hidden, with its draft kept, while another
// account is connected.
import { Suspense, lazy } from 'react';

const CuratorWorkspace = lazy(() => import('./workspace/CuratorWorkspace.jsx').then((m) => ({ default: m.CuratorWorkspace })));

export function CuratorWorkspaceDetail({ otherAccount, readable, ...workspace }) {
  return (
    <div hidden={otherAccount}>
      <Suspense fallback={<p role="status">Opening curator workspace…</p>}>
        <CuratorWorkspace {...workspace} active={readable && !otherAccount} />
      </Suspense>
    </div>
  );
}
