import { useActions, useViewPart } from '../../view/context.js';

const SWITCHES = [
  {
    title: 'Enable online features',
    text: 'Allow GitHub release checks and engine downloads. Connect your optional Dorvo account to use cloud achievements, cards and trades. These services receive your IP address and relevant requests. Original game data is never uploaded.',
    shows: (s) => !s.offline,
    patch: (checked) => ({ offline: !checked }),
  },
  {
    title: 'Pause downloads while playing',
    text: 'Applies while a process started by this launcher is being tracked. Resume paused jobs from Downloads.',
    shows: (s) => Boolean(s.pauseDownloadsWhilePlaying),
    patch: (checked) => ({ pauseDownloadsWhilePlaying: checked }),
  },
  {
    title: 'Check managed games on startup',
    text: 'Check each project’s reviewed release channel in online mode. Updates always wait for your install action.',
    shows: (s) => Boolean(s.checkUpdatesOnStart),
    patch: (checked) => ({ checkUpdatesOnStart: checked }),
  },
];

/** The three switches of the connection: online features, pausing while playing, checks at start. */
export function ConnectionCard() {
  const shown = useViewPart((view) => SWITCHES.map((row) => row.shows(view.settings || {})));
  const { updateSettings } = useActions();
  return (
    <section className="settings-card">
      <h2>Connection &amp; downloads</h2>
      {SWITCHES.map((row, index) => (
        <label key={row.title} className="toggle-row">
          <span>
            <strong>{row.title}</strong>
            <small>{row.text}</small>
          </span>
          <input
            type="checkbox"
            role="switch"
            checked={shown[index]}
            onChange={(event) => updateSettings(row.patch(event.target.checked))}
          />
        </label>
      ))}
    </section>
  );
}
