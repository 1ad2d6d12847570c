// The messages area of the fake web service: conversations between accounts' handles with
// sequence numbers and windows of history, unread and acknowledged counters, sends and actions
// saved by requestKey (a "request" lookup finds them, a missing one is a 404, a reused key with
// another request is "request_changed"), blocks, private reports and the moderators' queue.
//
//   const messages = addMessages(service, { threadPage: 4 });
//   const id = messages.addConversation('ann-lee', 'bo-rae', [{ from: 'bo-rae', body: 'Hi' }], { read: { 'ann-lee': 0 } });
const PREFIX = '/api/messages/';

export const MESSAGE_PROJECTS = [
  { id: 'zelda64', title: 'Zelda 64: Recompiled' },
  { id: 'openmw', title: 'OpenMW' },
  { id: 'shipwright', title: 'Ship of Harkinian' },
];
const BLOCKED = 'Messages are unavailable while a block is in place.';

export function addMessages(service, { threadPage = 4, inboxPage = 8, queuePage = 2 } = {}) {
  const state = { conversations: [], saved: new Map(), reports: [], next: 1, clock: Date.parse('2026-11-21T09:00:00Z') };
  const stamp = () => new Date((state.clock += 60000)).toISOString();
  const newId = (prefix) => `${prefix}-${state.next++}`;
  const profileOf = (handle) => service.state.profiles.find((p) => p.handle === handle) || null;
  const json = (status, body) => ({ status, body });
  const refusal = (status, message, code = 'request_failed') => json(status, { error: message, code });
  const granted = (account) => Boolean(account?.grants.includes('messages'));
  const ready = (account) => granted(account) && Boolean(account.handle);
  const other = (c, handle) => c.members.find((m) => m !== handle);
  const friends = (a, b) => service.state.relationships.some((r) => r.state === 'accepted' &&
    ((r.from === a && r.to === b) || (r.from === b && r.to === a)));
  const contact = (handle) => {
    const p = profileOf(handle);
    return { displayName: p?.displayName ?? 'Former member', handle: p?.isPublic ? p.handle : undefined, avatarColor: p?.avatarColor ?? 'mint',
      avatarVersion: p?.isPublic ? p?.avatarVersion ?? null : null, isPublic: Boolean(p?.isPublic) };
  };
  const mine = (account) => state.conversations.filter((c) => c.members.includes(account.handle));
  const unreadIn = (c, handle) => c.messages.filter((m) => m.from !== handle && m.seq > (c.readThrough[handle] ?? 0)).length;
  const inboxFields = (account) => ({ unread: mine(account).reduce((sum, c) => sum + unreadIn(c, account.handle), 0) });
  const blocked = (c) => c.blocks.size > 0;
  const conversationView = (c, handle) => {
    const peer = other(c, handle);
    return {
      id: c.id, contact: contact(peer), readThrough: c.readThrough[handle] ?? 0, deliveredThrough: c.deliveredThrough[handle] ?? 0,
      latestSeq: c.messages.at(-1)?.seq ?? 0, peerReadThrough: c.readThrough[peer] ?? 0, peerDeliveredThrough: c.deliveredThrough[peer] ?? 0,
      identitySharedBySelf: c.shared.has(handle), ownBlockId: c.blocks.get(handle) ?? null, isFriend: friends(handle, peer),
      canSend: !blocked(c), sendUnavailableReason: blocked(c) ? BLOCKED : '',
    };
  };
  const messageView = (c, m, handle) => {
    const peer = other(c, handle);
    const delivery = (c.readThrough[peer] ?? 0) >= m.seq ? 'read' : (c.deliveredThrough[peer] ?? 0) >= m.seq ? 'delivered' : 'sent';
    return { id: m.id, seq: m.seq, isSelf: m.from === handle, body: m.body, projectId: m.projectId, createdAt: m.createdAt, delivery };
  };
  const conversationOf = (account, id) => mine(account).find((c) => c.id === id) || null;
  const between = (a, b) => state.conversations.find((c) => c.members.includes(a) && c.members.includes(b)) || null;
  const recipientOf = (handle) => `member-${handle}`;

  // The window of history a thread query asks for, with the cursors on either side.
  function historyWindow(c, handle, query) {
    const all = c.messages;
    let list;
    if (query.focus === 'unread') {
      const first = all.findIndex((m) => m.from !== handle && m.seq > (c.readThrough[handle] ?? 0));
      const start = first < 0 ? Math.max(0, all.length - threadPage) : Math.max(0, first - 1);
      list = all.slice(start, start + threadPage);
    } else if (query.after) list = all.filter((m) => m.seq > Number(query.after)).slice(0, threadPage);
    else if (query.before) list = all.filter((m) => m.seq < Number(query.before)).slice(-threadPage);
    else list = all.slice(-threadPage);
    const latest = all.at(-1)?.seq ?? 0;
    return { list, previousBefore: list[0] && list[0].seq > 1 ? list[0].seq : '',
      nextAfter: list.at(-1) && list.at(-1).seq < latest ? list.at(-1).seq : '' };
  }

  // A write answers a repeated requestKey with its saved result; the same key with another request is refused.
  const mutation = (work) => ({ account, body }) => {
    if (!ready(account)) return refusal(401, 'Connect Messages access first.', 'unauthorised');
    if (body.accountKey !== account.key) return refusal(409, 'Your account changed.', 'account_changed');
    const key = `${account.key}:${body.requestKey}`;
    const { requestKey, accountKey, ...request } = body;
    const earlier = state.saved.get(key);
    if (earlier) {
      if (JSON.stringify(earlier.request) !== JSON.stringify(request)) return refusal(409, 'This request key was used for another request.', 'request_changed');
      return json(200, { ...earlier.result, replayed: true });
    }
    const answer = work(account, body);
    if (answer.status === 200) state.saved.set(key, { request, result: answer.body });
    return answer;
  };
  const lookupReply = (account, handle) => {
    const p = profileOf(handle);
    const c = p && between(account.handle, p.handle);
    if (!p || (!p.isPublic && !friends(account.handle, p.handle))) return refusal(404, 'No member with that handle can receive private messages.', 'not_found');
    const closed = p.dmPolicy === 'nobody' || (p.dmPolicy === 'friends' && !friends(account.handle, p.handle));
    const canSend = !closed && !(c && blocked(c));
    return json(200, { accountKey: account.key, contact: contact(p.handle), canSend,
      sendUnavailableReason: canSend ? '' : c && blocked(c) ? BLOCKED : 'This member accepts messages only from friends.',
      conversationId: c?.id, recipientId: recipientOf(p.handle), isFriend: friends(account.handle, p.handle) });
  };

  const routes = {
    'GET snapshot': ({ account, query }) => {
      const base = { connected: granted(account), needsCommunityGrant: Boolean(account) && !granted(account), accountKey: account?.key ?? null };
      if (!ready(account)) return json(200, { ...base, profile: null, isModerator: false, items: [], nextCursor: null, unread: 0, projects: [] });
      const p = profileOf(account.handle);
      const q = (query.q || '').toLowerCase();
      const rows = mine(account)
        .filter((c) => !q || contact(other(c, account.handle)).displayName.toLowerCase().includes(q))
        .sort((a, b) => (a.messages.at(-1)?.createdAt ?? a.createdAt) < (b.messages.at(-1)?.createdAt ?? b.createdAt) ? 1 : -1)
        .map((c) => ({ id: c.id, contact: contact(other(c, account.handle)), updatedAt: c.messages.at(-1)?.createdAt ?? c.createdAt,
          unread: unreadIn(c, account.handle),
          lastMessage: c.messages.length ? { isSelf: c.messages.at(-1).from === account.handle, preview: c.messages.at(-1).body.slice(0, 80) } : undefined }));
      const start = Number.parseInt(query.after || '0', 10) || 0;
      return json(200, { ...base, profile: { displayName: p.displayName, handle: p.handle, status: p.status, dmPolicy: p.dmPolicy },
        isModerator: Boolean(account.admin), items: rows.slice(start, start + inboxPage),
        nextCursor: start + inboxPage < rows.length ? String(start + inboxPage) : null, ...inboxFields(account), projects: MESSAGE_PROJECTS });
    },
    'GET thread': ({ account, query }) => {
      if (!ready(account)) return refusal(401, 'Connect Messages access first.', 'unauthorised');
      const c = conversationOf(account, query.id);
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      const { list, previousBefore, nextAfter } = historyWindow(c, account.handle, query);
      return json(200, { accountKey: account.key, profile: { displayName: profileOf(account.handle).displayName },
        conversation: conversationView(c, account.handle), items: list.map((m) => messageView(c, m, account.handle)), previousBefore, nextAfter });
    },
    'GET watch': ({ account, query }) => {
      const c = account && conversationOf(account, query.id);
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      return json(200, { accountKey: account.key, conversation: conversationView(c, account.handle), ...inboxFields(account) });
    },
    'POST ack': ({ account, body }) => {
      const c = account && conversationOf(account, body.conversationId);
      const m = c?.messages.find((x) => x.id === body.messageId);
      if (!m) return refusal(404, 'Nothing to acknowledge.', 'not_found');
      const h = account.handle;
      c.deliveredThrough[h] = Math.max(c.deliveredThrough[h] ?? 0, m.seq);
      if (body.read) c.readThrough[h] = Math.max(c.readThrough[h] ?? 0, m.seq);
      return json(200, { readThrough: c.readThrough[h] ?? 0, deliveredThrough: c.deliveredThrough[h] });
    },
    'GET lookup': ({ account, query }) => {
      if (!ready(account)) return refusal(401, 'Connect Messages access first.', 'unauthorised');
      const handle = query.handle || String(query.recipientId || '').replace(/^member-/, '');
      return lookupReply(account, handle);
    },
    'GET request': ({ account, query }) => {
      const saved = account && state.saved.get(`${account.key}:${query.key}`);
      return saved ? json(200, saved.result) : refusal(404, 'No saved result has this key.', 'not_found');
    },
    'POST send': mutation((account, body) => {
      let c = body.conversationId ? conversationOf(account, body.conversationId) : null;
      if (!body.conversationId) {
        const handle = String(body.recipientId || '').replace(/^member-/, '');
        if (!profileOf(handle)) return refusal(404, 'No member with that handle can receive private messages.', 'not_found');
        c = between(account.handle, handle) || api.addConversation(account.handle, handle);
      }
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      if (blocked(c)) return refusal(403, BLOCKED, 'blocked');
      const m = { id: newId('msg'), seq: (c.messages.at(-1)?.seq ?? 0) + 1, from: account.handle, body: String(body.body).trim(),
        projectId: body.projectId || '', createdAt: stamp() };
      c.messages.push(m);
      if (body.shareIdentity) c.shared.add(account.handle);
      return json(200, { id: m.id, conversationId: c.id, body: m.body, projectId: m.projectId,
        ...(body.recipientId ? { recipientId: body.recipientId } : {}) });
    }),
    'POST block': mutation((account, body) => {
      const c = conversationOf(account, body.conversationId);
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      const blockId = c.blocks.get(account.handle) ?? newId('block');
      c.blocks.set(account.handle, blockId);
      return json(200, { state: 'blocked', blockId });
    }),
    'POST unblock': mutation((account, body) => {
      const c = conversationOf(account, body.conversationId);
      if (!c || c.blocks.get(account.handle) !== body.blockId) return refusal(404, 'This block is no longer in place.', 'not_found');
      c.blocks.delete(account.handle);
      return json(200, { state: 'unblocked' });
    }),
    'POST report': mutation((account, body) => {
      const m = mine(account).flatMap((c) => c.messages).find((x) => x.id === body.messageId && x.from !== account.handle);
      if (!m) return refusal(404, 'This message cannot be reported.', 'not_found');
      const report = { id: newId('report'), revision: 1, messageId: m.id, body: m.body, reason: String(body.reason), createdAt: stamp(), status: 'open' };
      state.reports.push(report);
      return json(200, { state: 'reported', reportId: report.id });
    }),
    'GET moderation': ({ account, query }) => {
      if (!ready(account) || !account.admin) return refusal(403, 'Only moderators review message reports.', 'forbidden');
      const open = state.reports.filter((r) => r.status === 'open');
      const start = Number.parseInt(query.after || '0', 10) || 0;
      return json(200, { accountKey: account.key, items: open.slice(start, start + queuePage).map(({ id, revision, body, reason, createdAt }) =>
        ({ id, revision, body, reason, createdAt })), nextCursor: start + queuePage < open.length ? String(start + queuePage) : null });
    },
    'POST moderate': mutation((account, body) => {
      if (!account.admin) return refusal(403, 'Only moderators review message reports.', 'forbidden');
      const r = state.reports.find((x) => x.id === body.reportId);
      if (!r || r.status !== 'open') return refusal(404, 'This report is no longer open.', 'not_found');
      if (r.revision !== body.revision) return refusal(409, 'This report changed. Refresh the queue.', 'stale');
      Object.assign(r, { status: body.decision === 'dismiss' ? 'dismissed' : 'resolved', note: body.note });
      return json(200, { state: 'resolved' });
    }),
  };
  service.defineArea('messages', Object.fromEntries(Object.entries(routes).map(([route, handler]) => [route, (req) => handler(req)])));

  const api = {
    state,
    /** A conversation between two handles with `messages` [{from, body}]; `read` maps a handle to the seq it read through. */
    addConversation(a, b, messages = [], { read = {}, shared = [] } = {}) {
      const c = { id: newId('conv'), members: [a, b], messages: [], readThrough: { ...read }, deliveredThrough: { ...read },
        shared: new Set(shared), blocks: new Map(), createdAt: stamp() };
      messages.forEach((m, index) => c.messages.push({ id: newId('msg'), seq: index + 1, projectId: '', createdAt: stamp(), ...m }));
      state.conversations.push(c);
      return c;
    },
    /** A message from `from` arriving in conversation `c` now. */
    arrive(c, from, body) {
      const m = { id: newId('msg'), seq: (c.messages.at(-1)?.seq ?? 0) + 1, from, body, projectId: '', createdAt: stamp() };
      c.messages.push(m);
      return m;
    },
    intercept: (method, action, handler) => service.intercept(method, PREFIX + action, handler),
    release: (method, action) => service.release(method, PREFIX + action),
    requests: (method, action) => service.requests(method, PREFIX + action),
  };
  return api;
}
