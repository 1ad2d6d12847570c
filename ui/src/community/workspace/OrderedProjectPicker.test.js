// @vitest-environment happy-dom
// The ordered project list, driven by its buttons alone.
import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement as h, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { click } from '../../shell/mountInShell.js';
import { OrderedProjectPicker } from './OrderedProjectPicker.jsx';

const PROJECTS = [{ id: 'openmw', title: 'OpenMW' }, { id: 'shipwright', title: 'Shipwright' }, { id: 'zelda64', title: 'Zelda 64' }];
let root;
let container;
let shown;
function Picker({ start, limit }) {
  const [selected, setSelected] = useState(start);
  shown = selected;
  return h(OrderedProjectPicker, { label: 'Featured projects', selected, projects: PROJECTS, limit, onChange: setSelected });
}
async function render(start, limit = 12) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(h(Picker, { start, limit })));
}
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
});
const byLabel = (label) => container.querySelector(`[aria-label="${label}"]`);
const button = (name) => [...container.querySelectorAll('button')].find((b) => b.textContent === name);
async function choose(id) {
  const select = container.querySelector('select');
  await act(async () => {
    select.value = id;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

describe('OrderedProjectPicker', () => {
  it('moves with the buttons, keeps the focus on the moved project and disables the ends', async () => {
    await render(['openmw', 'shipwright', 'zelda64']);
    expect(byLabel('Move OpenMW up').disabled).toBe(true);
    expect(byLabel('Move Zelda 64 down').disabled).toBe(true);
    byLabel('Move OpenMW down').focus();
    await click(byLabel('Move OpenMW down'));
    expect(shown).toEqual(['shipwright', 'openmw', 'zelda64']);
    expect(document.activeElement).toBe(byLabel('Move OpenMW down'));
    await click(byLabel('Move OpenMW down'));
    expect(shown).toEqual(['shipwright', 'zelda64', 'openmw']);
    // At the end the down button is disabled, so the focus moves to its neighbour.
    expect(document.activeElement).toBe(byLabel('Move OpenMW up'));
    await click(byLabel('Remove Zelda 64'));
    expect(shown).toEqual(['shipwright', 'openmw']);
  });

  it('adds only projects not yet chosen, resets the choice, and stops at the limit', async () => {
    await render(['openmw'], 2);
    const options = () => [...container.querySelectorAll('option')].map((o) => o.textContent);
    expect(options()).toEqual(['Choose a project…', 'Shipwright', 'Zelda 64']);
    expect(button('Add project').disabled).toBe(true);
    await choose('zelda64');
    await click(button('Add project'));
    expect(shown).toEqual(['openmw', 'zelda64']);
    expect(container.querySelector('select').value).toBe('');
    await choose('shipwright');
    expect(button('Add project').disabled).toBe(true);
  });

  it('names an unknown project by its id and says when nothing is chosen', async () => {
    await render(['gone-project']);
    expect(byLabel('Remove gone-project')).not.toBeNull();
    await click(byLabel('Remove gone-project'));
    expect(container.textContent).toContain('No projects selected.');
  });
});
