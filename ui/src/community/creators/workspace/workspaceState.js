// What the creator workspace holds between renders, as one record: the loaded workspace and the
// record its draft was taken from, the draft and its flags, the loads' marks, the section shown and
// the confirmation asked. The load's steps and the editor's moves are the actions below.
import { emptyStorefrontDocument } from '../../rules/documentRules.js';
import { adoptLoadedWorkspace } from './creatorWorkspaceRules.js';

export function initialWorkspaceState(creating) {
  return {
    workspace: null, base: null, projects: [], draft: emptyStorefrontDocument(), kind: 'individual', teamConsent: false,
    section: 'page', loading: !creating, ready: creating, error: '', notice: '', dirty: false, confirming: null,
    preview: false, conflict: false, reloads: 0,
  };
}

export function workspaceReducer(state, action) {
  switch (action.type) {
    // Fields the editor sets as they are: kind, teamConsent, section, notice, dirty, confirming, preview, base.
    case 'set':
      return { ...state, ...action.fields };
    case 'edit':
      return { ...state, draft: { ...state.draft, ...action.changes } };
    case 'reload':
      return { ...state, reloads: state.reloads + 1 };
    case 'loading':
      return { ...state, loading: true, error: '' };
    case 'projects':
      return { ...state, projects: action.projects, ready: true };
    // A loaded record is laid under the draft: unsaved edits stay unless the reload is forced.
    case 'loaded': {
      const { base, draft, conflict } = state;
      const next = adoptLoadedWorkspace({ base, draft, dirty: state.dirty, forced: action.forced, conflict }, action.workspace);
      return { ...state, workspace: action.workspace, ...next };
    }
    case 'failed':
      return { ...state, error: action.error, ready: false };
    case 'settled':
      return { ...state, loading: false };
    default:
      throw new Error(`Unknown workspace action ${action.type}`);
  }
}
