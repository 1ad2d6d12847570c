// The messages page's state: what is shown, and a live record that timers and late replies read,
// always the current value whatever render they closed over. Also the leave guard over the
// composer's and the action dialog's unsaved text and running saves.
import { useCallback, useMemo, useRef, useState } from 'react';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';

export const EMPTY = { connected: false, needsCommunityGrant: false, accountKey: null, profile: null, isModerator: false, items: [], nextCursor: null, unread: 0, projects: [] };
const GUARD_TEXTS = {
  title: 'Keep your private draft?',
  text: 'Your message or private report has unsaved text. Keep editing, or discard it and continue. Discarding does not unsend an action that may already be saved.',
};

export function useMessagesState(registerLeaveGuard) {
  const [snapshot, setSnapshotShown] = useState(EMPTY);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [searchText, setSearchText] = useState('');
  const [threadReply, setThreadShown] = useState(null);
  const [threadLoading, setThreadLoading] = useState(false);
  const [recipient, setRecipient] = useState(null);
  const [draft, setDraftShown] = useState(null);
  const [mode, setModeShown] = useState('latest');
  const [firstUnread, setFirstUnread] = useState(null);
  const [modal, setModal] = useState(null);
  const [queueOpen, setQueueOpen] = useState(false);
  const [restoring, setRestoring] = useState(false);
  const [pending, setPendingShown] = useState(false);
  const live = useRef({ snapshot: EMPTY, thread: null, draft: null, snapshotCounter: 0, inFlight: 0, lastSnapshot: 0, extraPage: false,
    generation: 0, open: null, threadLoad: 0, watching: false, mode: 'latest', query: {}, endVisible: false, acks: new Set(),
    composerDirty: false, composerPending: false, actionDirty: false, actionPending: false, refreshKey: undefined, initialHandled: false,
    searchText: '' });
  const historyRef = useRef(null);
  const endRef = useRef(null);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setError, GUARD_TEXTS);
  const { setDirty, setPending } = leave;

  const setSnapshot = useCallback((next) => {
    live.current.snapshot = next;
    setSnapshotShown(next);
  }, []);
  const setThread = useCallback((next) => {
    live.current.thread = next;
    setThreadShown(next);
  }, []);
  const setDraft = useCallback((next) => {
    const value = typeof next === 'function' ? next(live.current.draft) : next;
    live.current.draft = value;
    setDraftShown(value);
  }, []);
  const typeSearch = useCallback((text) => {
    live.current.searchText = text;
    setSearchText(text);
  }, []);
  const setMode = useCallback((next, query) => {
    live.current.mode = next;
    live.current.query = query;
    setModeShown(next);
  }, []);

  const syncGuard = useCallback(() => {
    const state = live.current;
    const busy = state.composerPending || state.actionPending;
    setDirty(state.composerDirty || state.actionDirty);
    setPending(busy);
    setPendingShown(busy);
  }, [setDirty, setPending]);
  // The composer and the action dialog report their unsaved text and running saves here.
  const reporters = useMemo(() => {
    const report = (flag) => (value) => {
      live.current[flag] = Boolean(value);
      syncGuard();
    };
    return { onComposerDirty: report('composerDirty'), onComposerPending: report('composerPending'),
      onActionDirty: report('actionDirty'), onActionPending: report('actionPending') };
  }, [syncGuard]);

  // Drops the open conversation, its reply and a pending recipient; the draft too unless it holds unsaved text.
  const dropConversation = useCallback((keepDraft = live.current.composerDirty) => {
    const state = live.current;
    state.generation += 1;
    state.open = null;
    setThread(null);
    setRecipient(null);
    setFirstUnread(null);
    if (!keepDraft) setDraft(null);
  }, [setThread, setDraft]);

  return {
    live, historyRef, endRef, leave, snapshot, setSnapshot, loading, setLoading, error, setError, notice, setNotice, searchText,
    typeSearch, threadReply, setThread, threadLoading, setThreadLoading, recipient, setRecipient, draft, setDraft, mode, setMode,
    firstUnread, setFirstUnread, modal, setModal, queueOpen, setQueueOpen, restoring, setRestoring, pending, dropConversation,
    ...reporters,
  };
}
