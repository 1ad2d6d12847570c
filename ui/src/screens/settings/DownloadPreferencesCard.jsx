import { useEffect, useRef, useState } from 'react';
import { Button } from '../../components/Button.jsx';
import { focusFieldFrom } from '../../view/focusField.js';
import { useActions, useViewPart } from '../../view/context.js';
import {
  LIMIT_MAX_KIB, SPEED_PRESETS, checkDownloadPreferences, fieldsChanged, limitValue, storedFields,
} from '../../data/downloadPreferences.js';

/** The speed limit and the daily download window, edited on the page and saved together. */
export function DownloadPreferencesCard() {
  // Only the four stored values this card edits, so another setting's change leaves it as it is.
  const { settings, busy } = useViewPart((view) => {
    const { downloadLimitKib, downloadSchedule, downloadStart, downloadEnd } = view.settings || {};
    return { settings: { downloadLimitKib, downloadSchedule, downloadStart, downloadEnd }, busy: view.busy };
  });
  const { updateSettings, setNotice } = useActions();
  const [fields, setFields] = useState(() => storedFields(settings));
  const [error, setError] = useState('');
  // The field edited last (else the speed limit): the save hands the focus back to it, as the
  // button disables itself once the preferences are saved.
  const limitField = useRef(null);
  const lastField = useRef(null);
  const { downloadLimitKib, downloadSchedule, downloadStart, downloadEnd } = settings;
  // A change of any stored value (a save from here or elsewhere) replaces every field.
  useEffect(() => {
    setFields(storedFields({ downloadLimitKib, downloadSchedule, downloadStart, downloadEnd }));
  }, [downloadLimitKib, downloadSchedule, downloadStart, downloadEnd]);
  const changed = fieldsChanged(fields, settings);
  const set = (patch) => setFields((previous) => ({ ...previous, ...patch }));

  const save = async (event) => {
    event.preventDefault();
    focusFieldFrom(event.nativeEvent.submitter, lastField.current?.isConnected && !lastField.current.disabled
      ? lastField.current : limitField.current);
    const checked = checkDownloadPreferences(fields);
    if (checked.error) {
      setError(checked.error);
      return;
    }
    setError('');
    if (await updateSettings(checked.patch)) {
      setNotice('Download preferences saved. Queued work follows these limits while Dorvo is open.');
    }
  };

  return (
    <section className="settings-card download-preferences">
      <span className="eyebrow">MAKE ROOM FOR THE REST OF YOUR INTERNET</span>
      <h2>Downloads on your terms.</h2>
      <form onSubmit={save} noValidate onFocus={(event) => {
        if (event.target.matches('input')) lastField.current = event.target;
      }}>
        {error ? <p className="feedback error" role="alert">{error}</p> : null}
        <label className="field">
          <span>Download speed limit (KiB/s)</span>
          <input
            ref={limitField}
            type="number"
            aria-label="Download speed limit (KiB/s)"
            min="0"
            max={LIMIT_MAX_KIB}
            step="1"
            value={fields.limit}
            onChange={(event) => set({ limit: event.target.value, badInput: Boolean(event.target.validity?.badInput) })}
          />
          <small>0 means unlimited. 1024 KiB/s = 1 MiB/s. Changes also apply to an active transfer.</small>
        </label>
        <div className="speed-presets" role="group" aria-label="Download speed presets">
          {SPEED_PRESETS.map(([label, value]) => (
            <button key={label} type="button" aria-pressed={limitValue(fields) === value}
              onClick={() => set({ limit: String(value), badInput: false })}>
              {label}
            </button>
          ))}
        </div>
        <label className="check-line">
          <input type="checkbox" checked={fields.schedule} onChange={(event) => set({ schedule: event.target.checked })} />
          <span>Only download during a time window</span>
        </label>
        <div className="field-pair">
          <label className="field">
            <span>Start time</span>
            <input type="time" required disabled={!fields.schedule} value={fields.start}
              onChange={(event) => set({ start: event.target.value })} />
          </label>
          <label className="field">
            <span>End time</span>
            <input type="time" required disabled={!fields.schedule} value={fields.end}
              onChange={(event) => set({ end: event.target.value })} />
          </label>
        </div>
        <p className="muted">
          Uses this computer’s local clock; windows can run overnight. Waiting downloads continue when the window opens.
          Manually paused downloads wait for Resume. The app and computer must stay running.
        </p>
        <div className="preference-save">
          <span aria-live="polite">{changed ? 'Unsaved preferences' : 'Your saved download preferences'}</span>
          <Button type="submit" disabled={Boolean(busy) || !changed}>
            Save download preferences
          </Button>
        </div>
      </form>
    </section>
  );
}
