import { useState } from 'react';
import { Button } from '../../components/Button.jsx';
import { EmptyState } from '../../components/EmptyState.jsx';
import { useActions } from '../../view/context.js';
import { supportFor } from '../../data/catalogue.js';
import { UNINSTALL_INTERRUPTED_TEXT, argumentsText, verificationLines } from './installFlows.js';
import { isBlocked } from './blockers.js';
import { useEngineFlows } from './useEngineFlows.js';
import { useEntryAndBlockers } from './detailParts.js';

const ARGUMENTS_LIMIT = 4096;
const VERSION_LIMIT = 80;

/** What an uninstall that runs, or one that stopped part-way, says in place of the file tools. */
function UninstallState({ entry, flows, off }) {
  if (entry.uninstall === 'running') {
    return <p className="uninstall-state" role="status">Uninstalling engine files…</p>;
  }
  if (entry.uninstall !== 'interrupted') return null;
  return (
    <div className="uninstall-state interrupted" role="alert">
      <p>{UNINSTALL_INTERRUPTED_TEXT}</p>
      <div className="button-row">
        <Button secondary className="danger" disabled={off('running', 'download')} onClick={flows.uninstall}>
          Finish uninstall
        </Button>
        <Button secondary icon="download" disabled={off('running', 'download', 'preparing')} onClick={flows.repair}>
          Repair game
        </Button>
      </div>
    </div>
  );
}

function VerificationReport({ report }) {
  const { good, lines } = verificationLines(report);
  return (
    <div className={good ? 'integrity good' : 'integrity changed'} role="status">
      {lines.map((line) => (
        <p key={line}>{line}</p>
      ))}
    </div>
  );
}

/** The launch options form. Its texts start from the entry and stay as typed after a failed save. */
function LaunchOptions({ game, entry, disabled }) {
  const { mutate, setNotice } = useActions();
  const [args, setArgs] = useState(() => argumentsText(entry));
  const [version, setVersion] = useState(entry.versionLabel || '');
  const save = async (event) => {
    event.preventDefault();
    const reply = await mutate('save_launch_options', { gameId: game.id, arguments: args, version });
    if (reply !== null) setNotice('Launch options saved.');
  };
  return (
    <form className="launch-options" onSubmit={save}>
      <h3>Launch options</h3>
      <label className="field">
        <span>Arguments</span>
        <input type="text" maxLength={ARGUMENTS_LIMIT} placeholder={'--fullscreen --profile "My profile"'} value={args}
          onChange={(event) => setArgs(event.target.value)} />
        <small>Quote values with spaces. Arguments are passed directly to the executable, without a command shell. Use forward slashes in paths.</small>
      </label>
      {!entry.managed ? (
        <label className="field">
          <span>Version label</span>
          <input type="text" maxLength={VERSION_LIMIT} placeholder="e.g. v1.2 · widescreen build" value={version}
            onChange={(event) => setVersion(event.target.value)} />
        </label>
      ) : null}
      <Button type="submit" secondary icon="check" disabled={disabled}>
        Save launch options
      </Button>
    </form>
  );
}

/** The game's files: the copy in the library with its checks and options, or the way to bring one along. */
export function ManagePanel({ game }) {
  const { entry, blockers } = useEntryAndBlockers(game.id);
  const { importGame, mutate } = useActions();
  const flows = useEngineFlows(game, entry);
  const [report, setReport] = useState(null);
  if (!entry) {
    return (
      <EmptyState
        title="Bring your copy along."
        action={
          <Button icon="plus" disabled={isBlocked(['host', 'busy'], blockers)} onClick={() => importGame(game.id, null)}>
            Add existing executable
          </Button>
        }
      >
        Add a local executable to unlock launch options, verification and file management.
      </EmptyState>
    );
  }
  const off = (...reasons) => isBlocked(['host', 'busy', 'uninstalling', ...reasons], blockers);
  const setup = supportFor(game.id).mode === 'setup';
  const verify = async () => {
    const reply = await mutate('verify_game', { gameId: game.id });
    // A failed check keeps the report shown before it.
    if (reply && typeof reply === 'object') setReport(reply);
  };
  const previous = entry.previousVersions?.[0];
  return (
    <div className="manage-files">
      <h2>Make this copy yours.</h2>
      <dl className="file-summary">
        <dt>{entry.managed ? 'Managed installation' : 'Imported executable'}</dt>
        <dd><code>{entry.executable}</code></dd>
        <dt>SHA-256 fingerprint</dt>
        <dd><code>{entry.sha256}</code></dd>
      </dl>
      <UninstallState entry={entry} flows={flows} off={off} />
      <div className="button-row">
        <Button secondary icon="folder" disabled={off()} onClick={() => mutate('open_folder', { gameId: game.id })}>
          Browse files
        </Button>
        {entry.managed ? (
          <Button secondary icon="download" disabled={off('running', 'download', 'preparing')} onClick={flows.repair}>
            Repair installed version
          </Button>
        ) : null}
        {entry.managed && setup ? (
          <Button secondary icon="folder" disabled={off('running', 'download')} onClick={flows.useBuilt}>
            Use built game executable
          </Button>
        ) : null}
        <Button secondary icon="shield" disabled={off('running', 'download')} onClick={verify}>
          Verify {entry.managed ? 'engine files' : 'executable'}
        </Button>
        {!entry.managed ? (
          <Button secondary icon="plus" disabled={off('running')} onClick={() => importGame(game.id, null)}>
            Review executable
          </Button>
        ) : null}
      </div>
      {report ? <VerificationReport report={report} /> : null}
      <LaunchOptions game={game} entry={entry} disabled={off('running', 'download')} />
      <div className="setting-line working-folder">
        <div>
          <h3>Working folder</h3>
          <p>{entry.workingDirectory || 'Use the executable’s folder'}</p>
        </div>
        <div className="button-row">
          <button type="button" className="text-button" disabled={off('running')}
            onClick={() => mutate('choose_working_directory', { gameId: game.id, reset: false })}>
            Choose folder
          </button>
          {entry.workingDirectory ? (
            <button type="button" className="text-button" disabled={off('running')}
              onClick={() => mutate('choose_working_directory', { gameId: game.id, reset: true })}>
              Reset
            </button>
          ) : null}
        </div>
      </div>
      {previous ? (
        <div className="setting-line retained-version">
          <div>
            <h3>Retained version</h3>
            <p>{previous} · Previous files and saves remain in their version folders.</p>
          </div>
          <Button secondary icon="back" disabled={off('running', 'download', 'interrupted')} onClick={flows.rollback}>
            Roll back
          </Button>
        </div>
      ) : null}
      <div className="danger-zone">
        <h3>Remove this copy</h3>
        <p>
          {entry.managed
            ? 'Uninstall removes unchanged engine files. Saves, modified files and unknown files remain in their folders.'
            : 'Removing the shortcut keeps every game file in its current location.'}
        </p>
        <div className="button-row">
          <Button secondary disabled={off('running', 'download')} onClick={flows.remove}>
            Remove shortcut
          </Button>
          {entry.managed ? (
            <Button secondary className="danger" disabled={off('running', 'download')} onClick={flows.uninstall}>
              Uninstall engine
            </Button>
          ) : null}
        </div>
      </div>
    </div>
  );
}
