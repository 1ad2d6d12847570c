import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { memo } from 'react';
import { useActions, useViewPart } from '../../view/context.js';
import { formatBytes } from '../../data/format.js';
import { assetDownloadBytes, hasManagedUpdate } from '../../data/updates.js';
import { supportFor } from '../../data/catalogue.js';
import { installButtonLabel, installConfirm } from './installFlows.js';
import { isBlocked } from './blockers.js';
import { useEngineFlows } from './useEngineFlows.js';
import { useEntryAndBlockers } from './detailParts.js';
import { formatDateTime } from '../screenLogic.js';

function publishedDate(text) {
  if (!text) return '';
  const at = new Date(text);
  return Number.isNaN(at.getTime())
    ? ''
    : at.toLocaleDateString('en-GB', { day: 'numeric', month: 'short', year: 'numeric' });
}

const INSTALL_DISABLED_BY = ['host', 'busy', 'download', 'running'];

/** The newest release of a catalogue project: what the cache holds, a check against GitHub and the install. */
export const ReleaseSection = memo(function ReleaseSection({ game }) {
  const { entry, blockers } = useEntryAndBlockers(game.id);
  const app = useViewPart((view) => ({
    release: view.state.releases?.[game.id],
    online: !view.settings?.offline,
    busy: view.busy,
  }));
  const actions = useActions();
  const { release, online } = app;
  const checking = app.busy === 'check_release';
  const managed = release?.assets?.find((asset) => asset.managed);
  const flows = useEngineFlows(game, entry);
  const support = supportFor(game.id);
  const update = hasManagedUpdate(entry, release);
  const install = () => flows.install(installConfirm({ game, release, entry, support, update }), managed.id);

  return (
    <section className="release-section" aria-labelledby="release-heading">
      <div className="release-head">
        <div>
          <p className="eyebrow">STRAIGHT FROM THE DEVELOPER</p>
          <h2 id="release-heading">Releases &amp; updates</h2>
        </div>
        <Button secondary icon="download" disabled={blockers.host || !online} held={blockers.busy}
          onClick={() => actions.checkRelease(game.id)}>
          {checking ? 'Checking…' : 'Check latest'}
        </Button>
      </div>
      {!online ? (
        <p className="release-offline">
          Online features are off.{' '}
          <button type="button" className="text-button" onClick={() => actions.nav('settings')}>
            Enable GitHub checks in Settings
          </button>
          .
        </p>
      ) : null}
      {release ? (
        <>
          <p className="release-line">
            <strong><bdi>{release.tag}</bdi></strong>
            {release.prerelease ? ' · Experimental build' : ''}
            {publishedDate(release.publishedAt) ? ` · ${publishedDate(release.publishedAt)}` : ''}
            {release.checkedAt ? ` · Checked ${formatDateTime(release.checkedAt)}` : ''}
          </p>
          {managed ? (
            <div className="install-panel">
              <p>
                <Icon name="shield" />{' '}
                {managed.integritySource === 'reviewed-pinned'
                  ? 'Reviewed SHA-256 pin · verified before install'
                  : 'GitHub SHA-256 · verified before install'}
              </p>
              <p><strong><bdi>{managed.name}</bdi></strong></p>
              {managed.dependency ? <p>Includes reviewed runtime: <bdi>{managed.dependency.name}</bdi></p> : null}
              <p>{formatBytes(assetDownloadBytes(managed))} · Windows x64 · Original data required</p>
              <Button icon="download" disabled={!online || isBlocked(INSTALL_DISABLED_BY, blockers)} onClick={install}>
                {installButtonLabel({ downloading: blockers.download, entry, update, support })}
              </Button>
            </div>
          ) : (
            <p>
              No reviewed managed-install package for this release. Use the developer’s setup instructions and add an
              existing executable.
            </p>
          )}
          <details className="release-notes">
            <summary>Release notes · <bdi>{release.tag}</bdi></summary>
            {release.body ? <pre>{release.body}</pre> : <p>The developer did not provide release notes.</p>}
          </details>
        </>
      ) : (
        <p className="release-empty">
          <Icon name="download" /> No cached release information yet. Check when you are ready to contact GitHub.
        </p>
      )}
    </section>
  );
});
