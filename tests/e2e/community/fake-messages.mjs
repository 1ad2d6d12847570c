// The messages area of the fake web service: conversations between accounts' handles with
// sequence numbers, unread and acknowledged counters, sends saved by requestKey (a "request"
// lookup finds them, a missing one is a 404) and watches of the counters.
const PREFIX = '/api/messages/';

export function addMessages(service) {
  const state = { conversations: [], saved: new Map(), next: 1, clock: Date.parse('2026-11-21T09:00:00Z') };
  const stamp = () => new Date((state.clock += 60000)).toISOString();
  const newId = (prefix) => `${prefix}-${state.next++}`;
  const profileOf = (handle) => service.state.profiles.find((p) => p.handle === handle) || null;
  const json = (status, body) => ({ status, body });
  const refusal = (status, message, code = 'request_failed') => json(status, { error: message, code });
  const granted = (account) => Boolean(account?.grants.includes('messages'));
  const other = (c, handle) => c.members.find((m) => m !== handle);
  const contact = (handle) => {
    const p = profileOf(handle);
    return { displayName: p?.displayName ?? 'Former member', handle: p?.handle, avatarColor: p?.avatarColor ?? 'mint',
      avatarVersion: p?.avatarVersion ?? null, isPublic: Boolean(p?.isPublic) };
  };
  const mine = (account) => state.conversations.filter((c) => c.members.includes(account.handle));
  const unreadIn = (c, handle) => c.messages.filter((m) => m.from !== handle && m.seq > (c.readThrough[handle] ?? 0)).length;
  const inboxFields = (account) => ({ unread: mine(account).reduce((sum, c) => sum + unreadIn(c, account.handle), 0) });
  const conversationView = (c, handle) => {
    const peer = other(c, handle);
    return {
      id: c.id, contact: contact(peer), readThrough: c.readThrough[handle] ?? 0, deliveredThrough: c.deliveredThrough[handle] ?? 0,
      latestSeq: c.messages.at(-1)?.seq ?? 0, peerReadThrough: c.readThrough[peer] ?? 0, peerDeliveredThrough: c.deliveredThrough[peer] ?? 0,
      identitySharedBySelf: c.shared.has(handle), ownBlockId: null, isFriend: false, canSend: true, sendUnavailableReason: '',
    };
  };
  const messageView = (m, handle) => ({ id: m.id, seq: m.seq, isSelf: m.from === handle, body: m.body, projectId: m.projectId,
    createdAt: m.createdAt, delivery: 'sent' });
  const conversationOf = (account, id) => mine(account).find((c) => c.id === id) || null;
  const ready = (account) => granted(account) && account.handle;

  const routes = {
    'GET snapshot': ({ account, query }) => {
      const base = { connected: granted(account), needsCommunityGrant: Boolean(account) && !granted(account), accountKey: account?.key ?? null };
      if (!ready(account)) return json(200, { ...base, profile: null, isModerator: false, items: [], nextCursor: null, unread: 0, projects: [] });
      const p = profileOf(account.handle);
      const q = (query.q || '').toLowerCase();
      const items = mine(account)
        .filter((c) => !q || contact(other(c, account.handle)).displayName.toLowerCase().includes(q))
        .map((c) => ({ id: c.id, contact: contact(other(c, account.handle)), updatedAt: c.messages.at(-1)?.createdAt ?? c.createdAt,
          unread: unreadIn(c, account.handle),
          lastMessage: c.messages.length ? { isSelf: c.messages.at(-1).from === account.handle, preview: c.messages.at(-1).body.slice(0, 80) } : undefined }));
      return json(200, { ...base, profile: { displayName: p.displayName, handle: p.handle, status: p.status, dmPolicy: p.dmPolicy },
        isModerator: Boolean(account.admin), items, nextCursor: null, ...inboxFields(account), projects: [] });
    },
    'GET thread': ({ account, query }) => {
      if (!ready(account)) return refusal(401, 'Connect Messages access first.', 'unauthorised');
      const c = conversationOf(account, query.id);
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      let list = c.messages;
      if (query.focus === 'unread') {
        const first = c.messages.findIndex((m) => m.from !== account.handle && m.seq > (c.readThrough[account.handle] ?? 0));
        list = first > 0 ? c.messages.slice(Math.max(0, first - 1)) : c.messages;
      } else if (query.after) list = c.messages.filter((m) => m.seq > Number(query.after));
      else if (query.before) list = c.messages.filter((m) => m.seq < Number(query.before));
      return json(200, { accountKey: account.key, profile: { displayName: profileOf(account.handle).displayName },
        conversation: conversationView(c, account.handle), items: list.map((m) => messageView(m, account.handle)),
        previousBefore: list[0] && list[0].seq > 1 ? list[0].seq : '', nextAfter: '' });
    },
    'GET watch': ({ account, query }) => {
      const c = account && conversationOf(account, query.id);
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      return json(200, { accountKey: account.key, conversation: conversationView(c, account.handle), ...inboxFields(account) });
    },
    'POST ack': ({ account, body }) => {
      const c = conversationOf(account, body.conversationId);
      const m = c?.messages.find((x) => x.id === body.messageId);
      if (!m) return refusal(404, 'Nothing to acknowledge.', 'not_found');
      const h = account.handle;
      c.deliveredThrough[h] = Math.max(c.deliveredThrough[h] ?? 0, m.seq);
      if (body.read) c.readThrough[h] = Math.max(c.readThrough[h] ?? 0, m.seq);
      return json(200, { readThrough: c.readThrough[h] ?? 0, deliveredThrough: c.deliveredThrough[h] });
    },
    'GET request': ({ account, query }) => {
      const saved = account && state.saved.get(`${account.key}:${query.key}`);
      return saved ? json(200, saved) : refusal(404, 'No saved result has this key.', 'not_found');
    },
    'POST send': ({ account, body }) => {
      if (!ready(account)) return refusal(401, 'Connect Messages access first.', 'unauthorised');
      if (body.accountKey !== account.key) return refusal(409, 'Your account changed.', 'account_changed');
      const key = `${account.key}:${body.requestKey}`;
      if (state.saved.has(key)) return json(200, { ...state.saved.get(key), replayed: true });
      const c = conversationOf(account, body.conversationId);
      if (!c) return refusal(404, 'This conversation is not available.', 'not_found');
      const m = { id: newId('msg'), seq: (c.messages.at(-1)?.seq ?? 0) + 1, from: account.handle, body: String(body.body).trim(),
        projectId: body.projectId || '', createdAt: stamp() };
      c.messages.push(m);
      if (body.shareIdentity) c.shared.add(account.handle);
      const saved = { id: m.id, conversationId: c.id, body: m.body, projectId: m.projectId };
      state.saved.set(key, saved);
      return json(200, saved);
    },
  };
  service.defineArea('messages', Object.fromEntries(Object.entries(routes).map(([route, handler]) => [route, (req) => handler(req)])));

  return {
    state,
    /** A conversation between two handles with `messages` [{from, body}]; `read` maps a handle to the seq it read through. */
    addConversation(a, b, messages = [], { read = {}, shared = [] } = {}) {
      const c = { id: newId('conv'), members: [a, b], messages: [], readThrough: { ...read }, deliveredThrough: { ...read },
        shared: new Set(shared), createdAt: stamp() };
      messages.forEach((m, index) => c.messages.push({ id: newId('msg'), seq: index + 1, projectId: '', createdAt: stamp(), ...m }));
      state.conversations.push(c);
      return c;
    },
    intercept: (method, action, handler) => service.intercept(method, PREFIX + action, handler),
    release: (method, action) => service.release(method, PREFIX + action),
    requests: (method, action) => service.requests(method, PREFIX + action),
  };
}
