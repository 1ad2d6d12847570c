import { Icon } from '../../components/Icon.jsx';
import { MascotControls } from '../../components/MascotControls.jsx';
import { useActions, useViewPart } from '../../view/context.js';

/** The mascot's poses, the card density and the ways to the hidden and ignored games. */
export function AppearanceCard() {
  const density = useViewPart((view) => view.settings?.density || 'comfortable');
  const { updateSettings, nav } = useActions();
  return (
    <section className="settings-card">
      <h2>Library appearance</h2>
      <div className="dorvo-native-mascot">
        <h3>A little good company</h3>
        <p>Tev lives beside the logo. Try a pose, or keep him still.</p>
        <MascotControls />
      </div>
      <label className="setting-line">
        <span>Card density</span>
        <select value={density} onChange={(event) => updateSettings({ density: event.target.value })}>
          <option value="comfortable">Comfortable</option>
          <option value="compact">Compact</option>
        </select>
      </label>
      <div className="hidden-games">
        <h3>Hidden games</h3>
        <p>Keep a quieter library without losing notes or history.</p>
        <div className="button-row">
          <button type="button" className="text-button" onClick={() => nav('hidden')}>
            View hidden games <Icon name="arrow" />
          </button>
          <button type="button" className="text-button" onClick={() => nav('ignored')}>
            Manage ignored projects <Icon name="arrow" />
          </button>
        </div>
      </div>
    </section>
  );
}
