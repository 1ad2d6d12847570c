// What the curators screen holds between renders, as one record: the tab and the open guide or
// workspace, the list's search and filters, the banners, the open overlay, the account a review
// tab was opened for, the count of changes made here and whether one is pending.
export const INITIAL_CURATORS_STATE = {
  tab: 'directory', detail: null, searchInput: '', search: '', language: '', unreadOnly: false, error: '', notice: '',
  overlay: null, reviewAccount: null, changes: 0, pending: false,
};

export function curatorsReducer(state, action) {
  switch (action.type) {
    // Fields set as they are: searchInput, search, language, unreadOnly, error, notice, overlay, pending.
    case 'set':
      return { ...state, ...action.fields };
    // `detail` may be a function of the detail shown.
    case 'detail':
      return { ...state, detail: typeof action.detail === 'function' ? action.detail(state.detail) : action.detail };
    // Another tab or detail starts clean: no overlay, no banners, no search.
    case 'navigate':
      return {
        ...state, overlay: null, detail: action.detail, tab: action.tab, reviewAccount: action.tab === 'review' ? action.accountKey : null,
        error: '', notice: '', searchInput: '', search: '',
      };
    case 'changed':
      return { ...state, changes: state.changes + 1 };
    default:
      throw new Error(`Unknown curators action ${action.type}`);
  }
}
