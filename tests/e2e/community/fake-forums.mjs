// The discussions area of the fake web service:
// discussions with pages of replies, recoverable posts by requestKey (a lookup finds them, a
// missing one is a 404), revisions that conflict, watches, reports and the moderators' queue.
//
//   const forums = addForums(service, { replyPage: 3 });
//   const id = forums.addThread({ title, body, author: 'bo-rae', replies: [...] });
const PREFIX = '/api/forums/';

export function addForums(service, { replyPage = 3, directoryPage = 6 } = {}) {
  const state = { threads: [], reports: [], saved: new Map(), next: 1, clock: Date.parse('2026-11-20T09:00:00Z') };
  const stamp = () => new Date((state.clock += 60000)).toISOString();
  const newId = (prefix) => `${prefix}-${state.next++}`;
  const profileOf = (handle) => service.state.profiles.find((p) => p.handle === handle) || null;
  const json = (status, body) => ({ status, body });
  const refusal = (status, error) => json(status, { error });
  const granted = (account) => Boolean(account?.grants.includes('discussions'));

  function authorView(handle, account) {
    const p = profileOf(handle);
    return {
      displayName: p?.displayName ?? 'Former member', handle: p?.isPublic ? p.handle : undefined, avatarColor: p?.avatarColor ?? 'mint',
      avatarVersion: p?.isPublic ? p?.avatarVersion : null, moderator: handle === 'ann-lee', creator: Boolean(p?.creator),
      isSelf: account?.handle === handle,
    };
  }
  const ready = (account) => {
    const p = account?.handle && profileOf(account.handle);
    return granted(account) && p && p.isPublic && p.status === 'active';
  };
  function threadView(t, account) {
    const mine = account?.handle === t.author;
    const admin = Boolean(account?.admin);
    const live = t.posts.filter((p) => p.status === 'active');
    return {
      id: t.id, projectId: t.projectId, kind: t.kind, title: t.title, body: t.status === 'active' ? t.body : '', platform: t.platform,
      versionLabel: t.versionLabel, author: authorView(t.author, account), createdAt: t.createdAt, updatedAt: t.updatedAt,
      revision: t.revision, replyCount: live.length, latestPostId: t.posts.at(-1)?.id ?? null, acceptedPostId: t.acceptedPostId,
      status: t.status, locked: t.locked, resolved: t.resolved, followed: Boolean(account && t.followers.has(account.key)),
      mayReply: Boolean(ready(account) && t.status === 'active' && (!t.locked || admin)),
      mayEdit: Boolean(ready(account) && mine && !t.locked), mayDelete: Boolean(ready(account) && (mine || admin)),
      mayResolve: Boolean(ready(account) && (mine || admin) && t.kind === 'question'),
    };
  }
  function postView(t, p, account) {
    const mine = account?.handle === p.author;
    return {
      id: p.id, author: authorView(p.author, account), isThreadAuthor: p.author === t.author, body: p.status === 'active' ? p.body : '',
      createdAt: p.createdAt, updatedAt: p.updatedAt, status: p.status, revision: p.revision,
      mayEdit: Boolean(ready(account) && mine && p.status === 'active' && !t.locked),
      mayDelete: Boolean(ready(account) && mine && p.status === 'active'),
    };
  }
  const summary = (t, account) => ({
    id: t.id, projectId: t.projectId, kind: t.kind, title: t.title, author: authorView(t.author, account), bumpedAt: t.bumpedAt,
    replyCount: t.posts.filter((p) => p.status === 'active').length, unread: Boolean(account && !t.readers.has(account.key)),
    resolved: t.resolved, locked: t.locked, status: t.status,
  });
  const base = (account) => ({
    connected: granted(account), needsCommunityGrant: Boolean(account) && !granted(account), accountKey: account?.key ?? null,
    profile: granted(account) && account.handle ? (({ displayName, isPublic, status, handle }) => ({ displayName, isPublic, status, handle }))(profileOf(account.handle)) : null,
    isAdmin: Boolean(granted(account) && account.admin),
  });
  const threadOf = (id) => state.threads.find((t) => t.id === id) || null;
  const bound = (work) => ({ account, body }) => {
    if (!ready(account)) return refusal(401, 'Connect community access to post.');
    if (body.accountKey !== account.key) return refusal(409, 'Your account changed. Reload before posting.');
    return work(account, body);
  };
  // A repeated requestKey answers with the post it saved the first time.
  const recoverable = (kind, work) => bound((account, body) => {
    const key = `${account.key}:${kind}:${body.requestKey}`;
    if (state.saved.has(key)) return json(200, state.saved.get(key));
    const answer = work(account, body);
    if (answer.status === 200) state.saved.set(key, answer.body);
    return answer;
  });
  const touch = (t) => {
    t.revision += 1;
    t.postVersion += 1;
    t.bumpedAt = stamp();
  };

  const routes = {
    'GET snapshot': ({ account, query }) => {
      const q = (query.q || '').toLowerCase();
      const rows = state.threads
        .filter((t) => t.status !== 'deleted' && (t.status === 'active' || account?.admin))
        .filter((t) => (!query.project || t.projectId === query.project) && (!query.kind || t.kind === query.kind))
        .filter((t) => !q || t.title.toLowerCase().includes(q) || t.body.toLowerCase().includes(q))
        .filter((t) => query.filter !== 'mine' || t.author === account?.handle)
        .filter((t) => query.filter !== 'followed' || (account && t.followers.has(account.key)))
        .filter((t) => query.filter !== 'unanswered' || (t.kind === 'question' && !t.resolved))
        .sort((a, b) => (a.bumpedAt < b.bumpedAt ? 1 : -1));
      const start = Number.parseInt(query.after || '0', 10) || 0;
      return json(200, { ...base(account), items: rows.slice(start, start + directoryPage).map((t) => summary(t, account)),
        nextCursor: start + directoryPage < rows.length ? String(start + directoryPage) : null });
    },
    'GET thread': ({ account, query }) => {
      const t = threadOf(query.id);
      if (!t || (t.status === 'deleted' && !account?.admin)) return refusal(404, 'This discussion is no longer available.');
      const count = t.posts.length;
      let start = 0;
      if (query.tail) start = Math.max(0, count - replyPage);
      else if (query.post) start = Math.max(0, Math.floor(t.posts.findIndex((p) => p.id === query.post) / replyPage) * replyPage);
      else if (query.before) start = Math.max(0, Number(query.before) - replyPage);
      else if (query.after) start = Number(query.after);
      const end = query.before ? Number(query.before) : Math.min(count, start + replyPage);
      return json(200, { ...base(account), readThrough: t.posts[end - 1]?.id ?? null, thread: threadView(t, account),
        posts: t.posts.slice(start, end).map((p) => postView(t, p, account)),
        previousCursor: start > 0 ? String(start) : null, nextCursor: end < count ? String(end) : null });
    },
    'GET watch': ({ query }) => {
      const t = threadOf(query.id);
      if (!t) return refusal(404, 'This discussion is no longer available.');
      return json(200, { revision: t.revision, replyCount: t.posts.filter((p) => p.status === 'active').length,
        latestPostId: t.posts.at(-1)?.id ?? null, postVersion: t.postVersion, status: t.status });
    },
    'POST read': ({ account, body }) => {
      threadOf(body.threadId)?.readers.add(account?.key);
      return json(200, { ok: true });
    },
    'GET lookup': ({ account, query }) => {
      const saved = account && state.saved.get(`${account.key}:${query.kind}:${query.key}`);
      return saved ? json(200, saved) : refusal(404, 'Nothing was saved for this request.');
    },
    'POST create': recoverable('create', (account, body) => {
      const id = api.addThread({ ...body, author: account.handle });
      const t = threadOf(id);
      return json(200, { threadId: id, title: t.title, body: t.body });
    }),
    'POST reply': recoverable('reply', (account, body) => {
      const t = threadOf(body.threadId);
      if (!t) return refusal(404, 'This discussion is no longer available.');
      if (t.locked && !account.admin) return refusal(403, 'Replies are closed while this discussion is locked.');
      const post = { id: newId('post'), author: account.handle, body: String(body.body).trim(), createdAt: stamp(), status: 'active', revision: 1 };
      post.updatedAt = post.createdAt;
      t.posts.push(post);
      touch(t);
      return json(200, { threadId: t.id, postId: post.id, title: t.title, body: post.body });
    }),
    'POST edit-thread': bound((account, body) => {
      const t = threadOf(body.threadId);
      if (!t || t.author !== account.handle) return refusal(403, 'You cannot edit this discussion.');
      if (t.revision !== body.revision) return refusal(409, 'This discussion changed in another window (revision conflict).');
      Object.assign(t, { title: body.title, body: body.body, kind: body.kind, platform: body.platform, versionLabel: body.versionLabel, updatedAt: stamp() });
      touch(t);
      return json(200, { threadId: t.id, title: t.title, body: t.body });
    }),
    'POST edit-post': bound((account, body) => {
      const t = threadOf(body.threadId);
      const p = t?.posts.find((x) => x.id === body.postId);
      if (!p || p.author !== account.handle) return refusal(403, 'You cannot edit this reply.');
      if (p.revision !== body.revision) return refusal(409, 'This reply changed in another window (revision conflict).');
      Object.assign(p, { body: body.body, updatedAt: stamp(), revision: p.revision + 1 });
      touch(t);
      return json(200, { threadId: t.id, postId: p.id, title: t.title, body: p.body });
    }),
    'POST subscribe': bound((account, body) => {
      const t = threadOf(body.threadId);
      if (body.followed) t.followers.add(account.key);
      else t.followers.delete(account.key);
      return json(200, { followed: body.followed });
    }),
    'POST resolve': bound((account, body) => {
      const t = threadOf(body.threadId);
      if (t.revision !== body.revision) return refusal(409, 'This discussion changed. Refresh it.');
      t.resolved = Boolean(body.resolved);
      if (body.postId) t.acceptedPostId = body.postId;
      if (!body.resolved) t.acceptedPostId = null;
      touch(t);
      return json(200, { ok: true });
    }),
    'POST delete-post': bound((account, body) => {
      const p = threadOf(body.threadId)?.posts.find((x) => x.id === body.postId);
      if (!p || p.author !== account.handle) return refusal(403, 'You cannot delete this reply.');
      p.status = 'deleted';
      touch(threadOf(body.threadId));
      return json(200, { ok: true });
    }),
    'POST delete-thread': bound((account, body) => {
      const t = threadOf(body.threadId);
      if (t.revision !== body.revision) return refusal(409, 'This discussion changed. Refresh it before deleting.');
      t.status = 'deleted';
      return json(200, { ok: true });
    }),
    'POST report': bound((account, body) => {
      const t = body.targetType === 'thread' ? threadOf(body.targetId) : state.threads.find((x) => x.posts.some((p) => p.id === body.targetId));
      state.reports.push({ id: newId('report'), targetType: body.targetType, targetId: body.targetId, threadId: t?.id ?? null,
        reason: body.reason, createdAt: stamp(), status: 'open', decision: null });
      return json(200, { ok: true });
    }),
    'POST lock': bound((account, body) => {
      if (!account.admin) return refusal(403, 'Only moderators lock discussions.');
      const t = threadOf(body.threadId);
      if (String(body.reason || '').trim().length < 10) return refusal(400, 'Give a reason of at least 10 characters.');
      t.locked = Boolean(body.locked);
      touch(t);
      return json(200, { ok: true });
    }),
    'GET moderation': ({ account, query }) => {
      if (!account?.admin) return refusal(403, 'Only moderators review discussion reports.');
      const items = state.reports.filter((r) => (query.status === 'resolved' ? r.status !== 'open' : r.status === 'open')).map((r) => {
        const t = threadOf(r.threadId);
        const target = r.targetType === 'thread' ? t : t?.posts.find((p) => p.id === r.targetId);
        return { ...r, title: t?.title ?? '', body: target?.status === 'deleted' ? '' : target?.body ?? '', contentStatus: target?.status ?? null };
      });
      return json(200, { items, nextCursor: null });
    },
    'POST moderate': bound((account, body) => {
      const r = state.reports.find((x) => x.id === body.id);
      const t = threadOf(r.threadId);
      const target = r.targetType === 'thread' ? t : t?.posts.find((p) => p.id === r.targetId);
      if (body.decision === 'hide') target.status = 'hidden';
      if (body.decision === 'restore') target.status = 'active';
      r.status = 'resolved';
      if (body.decision !== 'restore') r.decision = body.decision;
      return json(200, { ok: true });
    }),
  };
  service.defineArea('forums', Object.fromEntries(Object.entries(routes).map(([route, handler]) => [route, (req) => handler(req)])));

  const api = {
    state,
    /** A discussion by `author` (a handle) with `replies` [{author, body, status}]; returns its id. */
    addThread({ title, body, author, projectId = 'zelda64', kind = 'discussion', platform = '', versionLabel = '', replies = [], ...rest }) {
      const createdAt = stamp();
      const t = { id: newId('thread'), title, body, author, projectId, kind, platform, versionLabel, createdAt, updatedAt: createdAt,
        bumpedAt: createdAt, revision: 1, postVersion: 1, status: 'active', locked: false, resolved: false, acceptedPostId: null,
        followers: new Set(), readers: new Set(), posts: [], ...rest };
      state.threads.push(t);
      for (const reply of replies) {
        const at = stamp();
        t.posts.push({ id: newId('post'), status: 'active', revision: 1, createdAt: at, updatedAt: at, ...reply });
      }
      return t.id;
    },
    thread: threadOf,
    /** Answers `action` with `handler(req, next)`, `next()` giving this fake's answer. */
    intercept: (method, action, handler) => service.intercept(method, PREFIX + action, handler),
    release: (method, action) => service.release(method, PREFIX + action),
    requests: (method, action) => service.requests(method, PREFIX + action),
  };
  return api;
}
