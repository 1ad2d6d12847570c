// The creators screen's tabs, texts and snapshot rules, apart from React.
import { listOf, mergeById } from '../kit/lists.js';

export const CREATOR_TABS = [
  { key: 'directory', label: 'Discover' },
  { key: 'following', label: 'Following' },
  { key: 'feed', label: 'Your updates' },
  { key: 'mine', label: 'Workspaces' },
  { key: 'invitations', label: 'Invitations' },
];
export const REVIEW_TAB = { key: 'review', label: 'Review queue' };
// Tabs that mount a tool bound to one account instead of showing a list.
export const TOOL_TABS = new Set(['invitations', 'review']);

export const LIST_HEADINGS = {
  directory: ['Meet the makers', 'Real projects, connected to reviewed creator pages.'],
  mine: ['Your workspaces', 'Shape a page, bring your team and share your progress.'],
  following: ['Creators you follow', 'Your follows are private to your account.'],
  feed: ['From your creators', 'Published updates from the creators you follow.'],
};

export const EMPTY_LISTS = {
  directory: ['The next great project starts with someone.',
    'Creator pages appear here after project control and publication are reviewed. Building something? Start your own workspace.'],
  mine: ['Your workshop starts here.', 'Create a private draft, associate your projects and invite your team when you’re ready.'],
  following: ['Find your people.', 'Discover a creator and follow their page to keep up with their projects.'],
  feed: ['You’re all caught up.', 'New published updates from followed creators will appear here.'],
};

export const CREATOR_TEXTS = {
  moderation: 'Your profile is under moderation. New creator edits and publication are unavailable. You can still withdraw public content, remove your credit or leave a team.',
  waitBeforeReconnect: 'Please wait for the current change to finish before reconnecting.',
  saved: 'Your change was saved.',
  leaveTitle: 'Keep your creator draft?',
  leaveText: 'You have a draft or an unconfirmed action in this window. Keep working, or discard it and continue.',
};

export const EMPTY_SNAPSHOT = Object.freeze({
  connected: false, needsCommunityGrant: false, accountKey: null, profile: null, isModerator: false, items: [],
  counts: { unread: 0, invitations: 0, transfers: 0 }, nextCursor: null, tab: null,
});

/** The snapshot view a tab asks for: the tool tabs load the directory beside their tool. */
export const snapshotView = (tab) => (TOOL_TABS.has(tab) ? 'directory' : tab);

/** The badge number of a tab, or 0 for none. */
export function tabBadge(key, counts = {}) {
  const n = (value) => (Number.isInteger(value) && value > 0 ? value : 0);
  if (key === 'feed') return n(counts.unread);
  if (key === 'invitations') return n(counts.invitations) + n(counts.transfers);
  return 0;
}

/**
 * The stored snapshot after `reply` for `tab`: a further page (`after`) of the same account
 * joins the list shown; anything else replaces it.
 */
export function nextSnapshot(current, reply, { tab, after, accountChanged }) {
  const items = listOf(reply?.items);
  const joined = after && !accountChanged && current.tab === tab ? mergeById(current.items, items) : items;
  return { ...EMPTY_SNAPSHOT, ...reply, counts: { ...EMPTY_SNAPSHOT.counts, ...(reply?.counts || {}) }, items: joined, tab };
}

/** The snapshot with one feed update read. */
export function withUpdateRead(snapshot, updateId) {
  const target = snapshot.items.find((item) => item?.id === updateId);
  if (!target?.unread) return snapshot;
  return {
    ...snapshot,
    items: snapshot.items.map((item) => (item === target ? { ...item, unread: false } : item)),
    counts: { ...snapshot.counts, unread: Math.max(0, (snapshot.counts.unread || 0) - 1) },
  };
}

// The updates one account has marked read on this screen. Each is sent once, though the feed's
// cards are drawn anew whenever the connection is checked; and a list fetched before the service
// saw a mark still shows that update read. A mark whose request failed may be sent again.
export function readMarks() {
  let accountKey = null;
  let ids = new Set();
  const of = (key) => {
    if (key !== accountKey) {
      accountKey = key;
      ids = new Set();
    }
    return ids;
  };
  return {
    /** False when `updateId` is already marked for this account. */
    mark(key, updateId) {
      const marked = of(key);
      if (marked.has(updateId)) return false;
      marked.add(updateId);
      return true;
    },
    unmark: (key, updateId) => of(key).delete(updateId),
    applyTo: (key, snapshot) => [...of(key)].reduce(withUpdateRead, snapshot),
  };
}
