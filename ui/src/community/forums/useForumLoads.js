// The directory and the open discussion as the service last gave them. Each kind of load has its
// own counter so a late reply never lands on what is shown now; an open discussion is watched
// for new activity and its read mark kept in step.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listOf } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { mergeDirectoryPage, mergePosts } from './forumRules.js';

const EMPTY_SNAPSHOT = { connected: false, profile: null, isAdmin: false, items: [], nextCursor: null };
const WATCHED = ['revision', 'replyCount', 'latestPostId', 'postVersion', 'status'];

function focusPost(postId) {
  const node = document.getElementById(`forum-post-${postId}`);
  if (!node) return;
  node.focus({ preventScroll: true });
  node.scrollIntoView({ block: 'start', behavior: 'instant' });
}

export function useForumLoads({ request, projects, initialProject, refreshKey, pollMs, setNotice }) {
  const known = (id) => projects.some((project) => project.id === id);
  const [snapshot, setSnapshot] = useState(EMPTY_SNAPSHOT);
  const [threadReply, setThreadReply] = useState(null);
  const [filters, setFilters] = useState(() => ({ project: known(initialProject) ? initialProject : '', kind: '', filter: 'all', q: '' }));
  const [location, setLocation] = useState({ id: '', post: '', tick: 0 });
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [newActivity, setNewActivity] = useState(false);
  const [focusNext, setFocusNext] = useState('');
  const remembered = useRef(null);
  const directoryCounter = useRef(0);
  const threadCounter = useRef(0);

  const open = location.id ? threadReply : null;
  const account = location.id && threadReply ? threadReply : snapshot;
  const connected = Boolean(account.connected);
  const thread = open?.thread || null;

  const loadDirectory = useCallback(async (after = '') => {
    const counter = ++directoryCounter.current;
    setLoading(true);
    setError('');
    try {
      const reply = await request('snapshot', { ...filters, after });
      if (counter !== directoryCounter.current) return;
      const items = listOf(reply?.items);
      setSnapshot((current) => ({ ...EMPTY_SNAPSHOT, ...reply, items: after ? mergeDirectoryPage(current.items, items) : items }));
    } catch (failure) {
      if (counter === directoryCounter.current) setError(messageOf(failure));
    } finally {
      if (counter === directoryCounter.current) setLoading(false);
    }
  }, [request, filters]);

  const loadThread = useCallback(async (query = {}, direction = '', focus = '') => {
    if (!location.id) return;
    const counter = ++threadCounter.current;
    setLoading(true);
    setError('');
    try {
      const reply = await request('thread', { id: location.id, ...query });
      if (counter !== threadCounter.current) return;
      setThreadReply((shown) => {
        if (direction && shown?.thread?.id === reply?.thread?.id) {
          return {
            ...shown, ...reply,
            posts: mergePosts(shown.posts, reply?.posts),
            previousCursor: direction === 'after' ? shown.previousCursor : reply?.previousCursor,
            nextCursor: direction === 'before' ? shown.nextCursor : reply?.nextCursor,
          };
        }
        return reply;
      });
      remembered.current = reply?.thread || null;
      setNewActivity(false);
      setFocusNext(focus || (direction ? listOf(reply?.posts)[0]?.id || '' : ''));
    } catch (failure) {
      if (counter === threadCounter.current) setError(messageOf(failure));
    } finally {
      if (counter === threadCounter.current) setLoading(false);
    }
  }, [request, location.id]);

  useEffect(() => {
    if (location.id) return undefined;
    loadDirectory();
    return () => {
      directoryCounter.current += 1;
    };
  }, [location.id, loadDirectory, refreshKey]);

  useEffect(() => {
    if (!location.id) return undefined;
    loadThread(location.post ? { post: location.post } : {}, '', location.post);
    return () => {
      threadCounter.current += 1;
    };
  }, [location, loadThread, refreshKey]);

  useEffect(() => {
    if (loading || !focusNext) return;
    focusPost(focusNext);
    setFocusNext('');
  }, [loading, focusNext, threadReply]);

  const readThrough = open?.readThrough;
  useEffect(() => {
    if (!thread || !connected || thread.status !== 'active') return;
    request('read', { threadId: thread.id, postId: readThrough ?? null })
      .catch(() => setNotice('Read status could not sync. Refresh the discussion to try again.'));
  }, [thread?.id, readThrough, connected, thread?.status, request]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!location.id) return undefined;
    const id = location.id;
    const timer = setInterval(async () => {
      if (document.visibilityState === 'hidden') return;
      try {
        const reply = await request('watch', { id });
        let seen = remembered.current;
        if (!seen) return;
        // A discussion record carries no post version: the first watch after a load sets it.
        if (seen.postVersion === undefined) {
          seen = { ...seen, postVersion: reply?.postVersion };
          remembered.current = seen;
        }
        if (WATCHED.some((field) => String(reply?.[field] ?? '') !== String(seen[field] ?? ''))) setNewActivity(true);
      } catch {
        // A watch that fails may mean the discussion changed: offer a reload rather than an error.
        setNewActivity(true);
      }
    }, pollMs);
    return () => clearInterval(timer);
  }, [location.id, request, pollMs]);

  return { snapshot, threadReply, setThreadReply, filters, setFilters, location, setLocation, loading, error, setError, newActivity,
    loadDirectory, loadThread, open, account, connected, thread };
}
