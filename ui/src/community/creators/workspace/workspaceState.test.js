import { describe, expect, it } from 'vitest';
import { initialWorkspaceState, workspaceReducer } from './workspaceState.js';

const record = (revision, title) => ({ id: 'space-1', revision, draft: { title } });
const run = (state, ...actions) => actions.reduce(workspaceReducer, state);

describe('the creator workspace record', () => {
  it('lays each load under the draft as it stands when the reply arrives', () => {
    const loaded = run(initialWorkspaceState(false), { type: 'loading' }, { type: 'projects', projects: [] },
      { type: 'loaded', workspace: record(1, 'First'), forced: false }, { type: 'settled' });
    expect([loaded.draft.title, loaded.base.revision, loaded.loading, loaded.ready]).toEqual(['First', 1, false, true]);

    // Unsaved text over a newer revision stays and raises the conflict; a forced reload drops it.
    const edited = run(loaded, { type: 'edit', changes: { title: 'Mine' } }, { type: 'set', fields: { dirty: true } });
    const newer = run(edited, { type: 'loaded', workspace: record(2, 'Theirs'), forced: false });
    expect([newer.draft.title, newer.conflict, newer.base.revision]).toEqual(['Mine', true, 1]);
    const forced = run(newer, { type: 'loaded', workspace: record(2, 'Theirs'), forced: true });
    expect([forced.draft.title, forced.conflict, forced.base.revision]).toEqual(['Theirs', false, 2]);

    // A clean draft follows every load.
    const clean = run(edited, { type: 'set', fields: { dirty: false } }, { type: 'loaded', workspace: record(3, 'Later'), forced: false });
    expect([clean.draft.title, clean.conflict]).toEqual(['Later', false]);
  });

  it('keeps a failed load from offering the tools', () => {
    const failed = run(initialWorkspaceState(true), { type: 'loading' }, { type: 'failed', error: 'Your account changed. Reconnect the original account.' });
    expect([failed.error, failed.ready, failed.loading]).toEqual(['Your account changed. Reconnect the original account.', false, true]);
    expect(run(failed, { type: 'loading' }).error).toBe('');
  });
});
