import { useState } from 'react';
import { Dialog } from '../../components/Dialog.jsx';
import { Button } from '../../components/Button.jsx';
import { SelectField } from '../../components/SelectField.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { DISCOVERY_DEFAULTS, discoveryOf, rankDiscoveryCandidates } from '../../data/discovery.js';
import { catalogueValues } from './discoveryLogic.js';
import { useDiscoveryCommands } from './useDiscoveryCommands.js';

const pick = ({ includeDevelopment, managedOnly, platform, excludedGenres }) => ({
  includeDevelopment, managedOnly, platform, excludedGenres: [...excludedGenres],
});

/** The queue's filters; they apply to the next queue, the one in progress keeps its place. */
export function DiscoveryPreferencesDialog() {
  const app = useViewPart((view) => ({ games: view.games, discovery: discoveryOf(view.state), busy: view.busy }));
  const [fields, setFields] = useState(() => pick(app.discovery));
  // The unseen projects the fields as edited now would match.
  const count = useViewPart((view) => {
    const edited = { ...view.state, preferences: { ...view.prefs, discovery: { ...discoveryOf(view.state), ...fields } } };
    return rankDiscoveryCandidates(view.games, edited).length;
  });
  const actions = useActions();
  const { savePreferences } = useDiscoveryCommands();
  const set = (key, value) => setFields((current) => ({ ...current, [key]: value }));
  const systems = catalogueValues(app.games, 'original');
  const genres = catalogueValues(app.games, 'genre');
  const close = () => actions.setDialog(null);
  const save = async (event) => {
    event.preventDefault();
    if (await savePreferences(fields)) close();
  };
  const footer = (
    <>
      <span className="dialog-match">{count} unseen matching projects</span>
      <Button type="submit" form="discovery-options" disabled={Boolean(app.busy)}>Save preferences</Button>
    </>
  );
  return (
    <Dialog title="Make discovery yours" onClose={close} footer={footer}>
      <p>Preferences apply to your next queue. An unfinished queue keeps its place.</p>
      <form id="discovery-options" className="discovery-options" onSubmit={save}>
        <label className="check-label">
          <input
            type="checkbox"
            checked={fields.includeDevelopment}
            onChange={(event) => set('includeDevelopment', event.target.checked)}
          />
          Include experimental and in-development projects
        </label>
        <label className="check-label">
          <input type="checkbox" checked={fields.managedOnly} onChange={(event) => set('managedOnly', event.target.checked)} />
          Only projects with managed installation
        </label>
        <SelectField label="Original system" value={fields.platform} onChange={(value) => set('platform', value)}
          options={[['', 'Any original system'], ...systems.map((value) => [value, value])]} />
        <fieldset>
          <legend>Genres to leave out</legend>
          <p className="muted">These are project catalogue categories, not your private library tags.</p>
          <div className="excluded-genres">
            {genres.map((genre) => (
              <label key={genre} className="check-label">
                <input
                  type="checkbox"
                  checked={fields.excludedGenres.includes(genre)}
                  onChange={(event) => set('excludedGenres', event.target.checked
                    ? [...fields.excludedGenres, genre]
                    : fields.excludedGenres.filter((item) => item !== genre))}
                />
                {genre}
              </label>
            ))}
          </div>
        </fieldset>
        <button type="button" className="text-button" onClick={() => setFields(pick(DISCOVERY_DEFAULTS))}>
          Restore default preferences
        </button>
      </form>
    </Dialog>
  );
}
