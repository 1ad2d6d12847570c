// What the reader does on the Discussions screen: open a discussion or go back to the directory,
// narrow the directory, write, and act on a discussion or a reply. Every step that would drop a
// draft with unsaved text goes through the leave guard; writes are bound to the account shown.
import { useCallback, useRef, useState } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { messageOf } from '../kit/communityErrors.js';
import { quoteText } from './forumRules.js';

export function useForumFlows(loads, { request, onConnect, onProfileSetup, registerLeaveGuard, setNotice }) {
  const { account, connected, thread, filters, setFilters, setThreadReply, setLocation, setError, loadThread } = loads;
  const [draft, setDraft] = useState(null);
  const [pending, setPendingState] = useState(false);
  const [modal, setModal] = useState(null);
  const heading = useRef(null);
  const composerApi = useRef(null);
  const composerBox = useRef(null);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice);
  const { guard, setDirty, setPending } = leave;
  const profile = account.profile || null;
  const profileReady = Boolean(profile?.isPublic) && profile?.status === 'active';

  // Writes are bound to the account the page shows now.
  const bound = useCallback((action, data = {}) => request(action, { ...data, accountKey: account.accountKey ?? null }),
    [request, account.accountKey]);

  const focusHeading = () => requestAnimationFrame(() => heading.current?.focus());
  const closeComposer = () => {
    setDraft(null);
    setDirty(false);
  };
  const openDiscussion = (id, post = '') => guard(() => {
    closeComposer();
    setModal(null);
    setThreadReply(null);
    setError('');
    setNotice('');
    setLocation((current) => ({ id, post, tick: current.tick + 1 }));
    focusHeading();
  });
  const toDirectory = () => guard(() => {
    closeComposer();
    setThreadReply(null);
    setModal(null);
    setLocation((current) => ({ id: '', post: '', tick: current.tick + 1 }));
    setNotice('');
    setError('');
    focusHeading();
  });
  const changeFilter = (field, value) => {
    if ((value === 'mine' || value === 'followed') && field === 'filter' && !connected) {
      onConnect();
      return;
    }
    guard(() => {
      setFilters((current) => ({ ...current, [field]: value }));
      closeComposer();
      setNotice('');
    });
  };

  const compose = (mode, post = null, quote = '') => {
    if (!connected) {
      onConnect();
      return;
    }
    if (!profileReady) {
      onProfileSetup();
      return;
    }
    if (draft?.mode === 'reply' && quote && composerApi.current) {
      composerApi.current.quote(quote);
      return;
    }
    guard(() => {
      setDraft({ mode, thread, post, projectId: filters.project, quote, requestKey: newRequestKey() });
      setError('');
      setNotice('');
      requestAnimationFrame(() => composerBox.current?.scrollIntoView({ block: 'start', behavior: 'instant' }));
    });
  };

  const saved = (reply, { mode }) => {
    closeComposer();
    setPending(false);
    setNotice(reply?.recovered ? 'Your saved post was recovered.'
      : mode.startsWith('edit') ? 'Your changes are saved.' : mode === 'create' ? 'Your discussion is posted.' : 'Your reply is posted.');
    if (thread && reply?.threadId === thread.id) loadThread(reply.postId ? { post: reply.postId } : {}, '', reply.postId || '');
    else if (reply?.threadId) setLocation((current) => ({ id: reply.threadId, post: reply.postId || '', tick: current.tick + 1 }));
  };

  const act = async (action, payload, success) => {
    setPendingState(true);
    setPending(true);
    setError('');
    try {
      await bound(action, payload);
      setModal(null);
      setNotice(success);
      if (action === 'delete-thread') {
        closeComposer();
        setThreadReply(null);
        setLocation((current) => ({ id: '', post: '', tick: current.tick + 1 }));
      } else {
        await loadThread();
      }
    } catch (failure) {
      setModal(null);
      // The reload clears the error line as it starts; the failure is shown once it settles.
      await loadThread();
      setError(messageOf(failure));
    } finally {
      setPendingState(false);
      setPending(false);
    }
  };

  const report = (targetType, targetId) => (connected ? setModal({ kind: 'report', targetType, targetId }) : onConnect());
  const quote = (post) => compose('reply', null, quoteText(post));

  return { draft, pending, modal, setModal, leave, guard, setDirty, setPending, heading, composerApi, composerBox, profile, profileReady,
    bound, closeComposer, openDiscussion, toDirectory, changeFilter, compose, saved, act, report, quote };
}
