// The product's web service for the community pages' browser tests, played on 127.0.0.1 over
// TLS (the launcher trusts the test CA and maps the service's host here): accounts that connect
// with one-time codes, the collectibles connect and disconnect, and the profiles (hub) and
// friends areas with their state. Every request is logged as it arrived; a test can intercept
// any route to hold its reply, fail it, or let it commit and then drop the connection.
//
//   const service = await startFakeCommunity(dir);
//   service.intercept('POST', '/api/friends/send', async (req, next) => { await next(); return DROP; });
//   service.requests('GET', '/api/hub/snapshot')  // [{ method, path, query, body, account }]
//   service.defineArea('messages', { 'GET snapshot': (req, kit) => kit.json(200, { ...kit.areaSnapshotBase(req.account, 'messages') }) });
import https from 'node:https';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { makeTestCertificates } from '../harness.mjs';

export const SERVICE_HOST = 'community.marrowvista.games';

// A 96 × 96 WebP picture drawn for these tests.
export const AVATAR_WEBP = Buffer.from('UklGRi4CAABXRUJQVlA4ICICAADwDQCdASpgAGAAPrVSoU0nJKMiKrK6UOAWiWIAx6DDUa/N76p4QepvbLeYDHVfQA6Vj9syNsGANX0dsfubYp44P6M5vzznZpYeK6sUEUkQ5gOnRM+CN0d8ZcppNTADRz7WFJfIrf7ErtZ2f6SkKEYDTfZsKZg+gAAA/up2pee/rCItv90PQaNHHAx75OK2M5Qr3A6/DfeLU+rsu1A+nRpvBj6ck42d1YKaT/OpJZ6NxTLVOX0Qyn4mvM++39uS2vL8QdLgpetY+q4Ofs9MWdvYDHLGvMcS2fLYdCz/bBCAi0cQsmc47cD4oKhVgA9pHsINrGC+xvhCPyCJ1aeGJ4E4QU2P7TWYyz93EcoQDoIHoFtfRuX/HD5HmC13BgP3qbbd3kuus9JgUZFxDdjNAMk24cLMjOea9YMcG+T47sx024CRNYjIDIlJT+k66pf44ltodFuxty2/BgbG1Xx/wWM5GrUX4/4NiCu1B+LEDsBF6IQkGkKwzelkmQxrgVSh0uVL4FaLOqKZ6p6sBBHlXjgGuUI6ozAqNcF2NI8EUGNw7fPq1aBxsH15d/0dxh2NAFAHRCRgJosdh42ex5HBC0tZKuawWmj/e1qPAbeyxIqWJlVohvHTfEfX/JIFmjZHgMb++4hwI5uFvA9iCERMUzPWAJ1x/o5MQXz+eeOL68UHUubOZ+/82Ku1xQSAOF8D2/vTwnlRc5hjjbiW1fAhyJ310AA=', 'base64');

/** Returned by a handler: the connection drops without an answer (a lost reply). */
export const DROP = Symbol('drop');

const hex = (pair) => pair.repeat(32);
/** The accounts a test can connect: codes are what the member pastes, grants what the code allows. */
export const ACCOUNTS = {
  A: { code: hex('a0'), token: hex('a1'), key: 'account-a', grants: ['profiles', 'friends', 'messages', 'discussions', 'creators', 'curators'], admin: true, handle: 'ann-lee' },
  B: { code: hex('b0'), token: hex('b1'), key: 'account-b', grants: ['profiles', 'friends', 'messages', 'discussions', 'creators', 'curators'], admin: false, handle: 'bo-rae' },
  // A new member without a community profile yet.
  N: { code: hex('d0'), token: hex('d1'), key: 'account-n', grants: ['profiles', 'friends', 'messages', 'discussions', 'creators', 'curators'], admin: false, handle: null },
  // A code made for the collection only.
  C: { code: hex('c0'), token: hex('c1'), key: 'account-c', grants: [], admin: false, handle: null },
};

const PROFILE_DEFAULTS = {
  bio: '', avatarColor: 'mint', avatarVersion: null, creator: false, isPublic: true, status: 'active',
  dmPolicy: 'friends', revision: 1, joinedAt: '2025-03-14T10:00:00Z',
};

/** Public members of the directory, beside the accounts' own profiles. */
export function seedProfiles() {
  const members = [
    { handle: 'ann-lee', displayName: 'Ann Lee', bio: 'Keeps the Lantern port building on every platform.', avatarColor: 'amber', creator: true, avatarVersion: 3 },
    { handle: 'bo-rae', displayName: 'Bo Rae', bio: 'Speedruns recompiled classics.\nAlso draws box art.', avatarColor: 'blue' },
    { handle: 'cy-moss', displayName: 'Cy Moss', bio: 'Engine archaeologist.', avatarColor: 'violet', creator: true },
    { handle: 'dee-park', displayName: 'Dee Park', bio: '', avatarColor: 'rose', avatarVersion: 1 },
    { handle: 'eli-ford', displayName: 'Eli Ford', bio: 'Texture packs and patience.', avatarColor: 'mint' },
    { handle: 'fay-wren', displayName: 'Fay Wren', bio: 'Plays everything twice.', avatarColor: 'amber' },
    { handle: 'gus-hale', displayName: 'Gus Hale', bio: 'Writes the guides nobody else will.', avatarColor: 'blue', creator: true },
    { handle: 'hal-ito', displayName: 'Hal Ito', bio: 'Private for now.', avatarColor: 'violet', isPublic: false },
  ];
  return members.map((m) => ({ ...PROFILE_DEFAULTS, ...m }));
}

function json(status, body) {
  return { status, body };
}
const refusal = (status, error, code) => json(status, code ? { error, code } : { error });

export async function startFakeCommunity(dir, { pageSize = 6 } = {}) {
  await makeTestCertificates(dir, [SERVICE_HOST]);
  const [key, cert] = await Promise.all([readFile(path.join(dir, 'server.key')), readFile(path.join(dir, 'server.pem'))]);
  // Each service keeps its own copy: creating a profile gives the account its handle.
  const accounts = structuredClone(ACCOUNTS);
  const accountOf = (token) => Object.values(accounts).find((a) => a.token === token) || null;
  const log = [];
  const intercepts = new Map();
  const live = new Set();
  const state = {
    profiles: seedProfiles(),
    reports: [],
    relationships: [],
    blocks: [],
    saved: new Map(), // account key + requestKey → the result the mutation gave
    nextId: 1,
  };

  const profileOf = (handle) => state.profiles.find((p) => p.handle === handle) || null;
  const ownProfile = (account) => (account?.handle ? profileOf(account.handle) : null);
  const publicView = (profile, account) => profile && { ...profile, isSelf: account?.handle === profile.handle };
  const contactOf = (handle, extra = {}) => {
    const p = profileOf(handle);
    if (!p) return { displayName: 'Former member', avatarColor: 'mint', available: false, isPublic: false, ...extra };
    return { displayName: p.displayName, handle: p.handle, avatarColor: p.avatarColor, avatarVersion: p.avatarVersion,
      isPublic: p.isPublic, available: true, ...extra };
  };
  const newId = (prefix) => `${prefix}-${state.nextId++}`;

  // A session without this area's permission is not connected here; it needs a new code.
  function areaSnapshotBase(account, area) {
    const granted = Boolean(account) && account.grants.includes(area);
    return { connected: granted, needsCommunityGrant: Boolean(account) && !granted, accountKey: account?.key ?? null,
      profile: granted ? publicView(ownProfile(account), account) : null };
  }

  function page(list, after) {
    const start = Number.parseInt(after || '0', 10) || 0;
    const items = list.slice(start, start + pageSize);
    return { items, nextCursor: start + pageSize < list.length ? String(start + pageSize) : null };
  }

  // ---- profiles (hub)
  const hub = {
    'GET snapshot': ({ account, query }) => {
      const base = areaSnapshotBase(account, 'profiles');
      const q = (query.q || '').toLowerCase();
      const visible = state.profiles.filter((p) => p.isPublic && p.status !== 'hidden' &&
        (!q || p.handle.includes(q) || p.displayName.toLowerCase().includes(q)));
      return json(200, { ...base, ...page(visible.map((p) => publicView(p, account)), query.after), isAdmin: base.connected && account.admin });
    },
    'GET profile': ({ account, query }) => {
      const p = profileOf(query.handle);
      if (!p || (!p.isPublic && account?.handle !== p.handle)) return refusal(404, 'This profile is unavailable.');
      return json(200, { profile: publicView(p, account) });
    },
    'PUT profile': ({ account, body }) => {
      if (!account?.grants.includes('profiles')) return refusal(401, 'Connect profile access to save your profile.');
      if (body.accountKey !== account.key) return refusal(409, 'Your account changed. Reload before saving.');
      const own = ownProfile(account);
      if ((own?.revision ?? 0) !== body.revision) return refusal(409, 'This profile changed in another window (revision conflict).');
      const handle = String(body.handle || '');
      if (profileOf(handle) && handle !== own?.handle) return refusal(409, 'That handle is already taken.');
      const fields = ['displayName', 'handle', 'bio', 'avatarColor', 'isPublic', 'creator', 'dmPolicy'];
      const next = { ...PROFILE_DEFAULTS, ...(own || {}), joinedAt: own?.joinedAt ?? '2026-12-01T09:00:00Z' };
      for (const f of fields) next[f] = body[f];
      next.revision = (own?.revision ?? 0) + 1;
      if (own) state.profiles[state.profiles.indexOf(own)] = next;
      else state.profiles.push(next);
      account.handle = next.handle;
      return json(200, { profile: publicView(next, account) });
    },
    'GET avatar': ({ query }) => {
      const p = profileOf(query.handle);
      if (!p?.avatarVersion) return refusal(404, 'No avatar.');
      return { status: 200, type: 'image/webp', raw: AVATAR_WEBP };
    },
    'POST avatar': ({ account, body }) => {
      const own = ownProfile(account);
      if (!own) return refusal(404, 'Create your profile first.');
      if (body.accountKey !== account.key) return refusal(409, 'Your account changed. Reload before saving.');
      if (own.revision !== body.revision) return refusal(409, 'This profile changed in another window (revision conflict).');
      own.avatarVersion = body.remove ? null : (own.avatarVersion || 0) + 1;
      own.revision += 1;
      return json(200, { profile: publicView(own, account) });
    },
    'POST report': ({ account, body }) => {
      if (!account) return refusal(401, 'Sign in to report a profile.');
      const p = profileOf(body.handle);
      state.reports.push({ id: newId('report'), display_name: p?.displayName ?? body.handle, handle: body.handle,
        reason: body.reason, status: 'open', profile_status: p?.status ?? 'active', decision: null });
      return json(200, { ok: true });
    },
    'GET moderation': ({ account }) => {
      if (!account?.admin) return refusal(403, 'Only administrators review profile reports.');
      return json(200, { items: state.reports });
    },
    'POST moderate': ({ account, body }) => {
      if (!account?.admin) return refusal(403, 'Only administrators review profile reports.');
      const report = state.reports.find((r) => r.id === body.id);
      if (!report) return refusal(404, 'This report is gone.');
      const p = profileOf(report.handle);
      if (body.decision === 'hide' && p) p.status = 'hidden';
      if (body.decision === 'restore' && p) p.status = 'active';
      report.status = body.decision === 'restore' ? 'restored' : body.decision === 'hide' ? 'hidden' : 'dismissed';
      report.decision = body.decision === 'restore' ? null : body.decision;
      for (const r of state.reports) if (r.handle === report.handle && p) r.profile_status = p.status;
      return json(200, { ok: true });
    },
  };

  // ---- friends
  const rowsFor = (account, view) => {
    const me = account.handle;
    const other = (r) => (r.from === me ? r.to : r.from);
    const rel = (r, perms) => ({ id: r.id, revision: r.revision, contact: contactOf(other(r)),
      mayAccept: false, mayDecline: false, mayCancel: false, mayRemove: false, ...perms });
    switch (view) {
      case 'incoming':
        return state.relationships.filter((r) => r.state === 'pending' && r.to === me).map((r) => rel(r, { mayAccept: true, mayDecline: true }));
      case 'outgoing':
        return state.relationships.filter((r) => r.state === 'pending' && r.from === me).map((r) => rel(r, { mayCancel: true }));
      case 'blocked':
        return state.blocks.filter((b) => b.by === me).map((b) => ({ id: b.id, revision: 1,
          contact: { ...contactOf(b.target), displayName: b.name, nameWhenBlocked: true },
          mayAccept: false, mayDecline: false, mayCancel: false, mayRemove: false }));
      default:
        return state.relationships.filter((r) => r.state === 'accepted' && (r.from === me || r.to === me)).map((r) => rel(r, { mayRemove: true }));
    }
  };
  const relationshipBetween = (a, b) =>
    state.relationships.find((r) => (r.from === a && r.to === b) || (r.from === b && r.to === a)) || null;
  const friendsReady = (account) => account?.grants.includes('friends') && ownProfile(account);

  // A mutation answers a repeated requestKey with its saved result, flagged replayed.
  const mutation = (work) => ({ account, body }) => {
    if (!friendsReady(account)) return refusal(401, 'Connect Friends access first.', 'unauthorised');
    if (body.accountKey !== account.key) return refusal(409, 'Your account changed. Reload the list.', 'account_changed');
    const savedKey = `${account.key}:${body.requestKey}`;
    if (body.requestKey && state.saved.has(savedKey)) return json(200, { ...state.saved.get(savedKey), replayed: true });
    const answer = work(account, body);
    if (answer.status === 200 && body.requestKey) state.saved.set(savedKey, answer.body);
    return answer;
  };
  const findRelationship = (account, body) => {
    const r = state.relationships.find((x) => x.id === body.relationshipId && (x.from === account.handle || x.to === account.handle));
    if (!r) return [null, refusal(404, 'This request is no longer available.', 'not_found')];
    if (r.revision !== body.revision) return [null, refusal(409, 'This request changed. Refresh the list.', 'stale')];
    return [r, null];
  };
  const friends = {
    'GET snapshot': ({ account, query }) => {
      const base = areaSnapshotBase(account, 'friends');
      const counts = { friends: 0, incoming: 0, outgoing: 0, blocked: 0 };
      if (!friendsReady(account)) return json(200, { ...base, counts, items: [], nextCursor: null });
      for (const view of Object.keys(counts)) counts[view] = rowsFor(account, view).length;
      const q = (query.q || '').toLowerCase();
      const rows = rowsFor(account, query.view || 'friends').filter((r) =>
        !q || r.contact.displayName.toLowerCase().includes(q) || (r.contact.handle || '').includes(q));
      return json(200, { ...base, counts, ...page(rows, query.after) });
    },
    'GET lookup': ({ account, query }) => {
      if (!friendsReady(account)) return refusal(401, 'Connect Friends access first.', 'unauthorised');
      const p = profileOf(query.handle);
      if (!p) return refusal(404, 'No member uses that handle.', 'not_found');
      const block = state.blocks.find((b) => b.by === account.handle && b.target === p.handle);
      const r = relationshipBetween(account.handle, p.handle);
      return json(200, {
        accountKey: account.key, contact: { ...contactOf(p.handle), bio: p.bio }, isSelf: p.handle === account.handle,
        blockId: block?.id ?? null,
        relationship: r && { id: r.id, revision: r.revision, state: r.state, direction: r.from === account.handle ? 'outgoing' : 'incoming',
          mayAccept: r.state === 'pending' && r.to === account.handle },
      });
    },
    'GET request': ({ account, query }) => {
      const saved = account && state.saved.get(`${account.key}:${query.key}`);
      return saved ? json(200, { ...saved, replayed: true }) : refusal(404, 'No saved action has this key.', 'not_found');
    },
    'POST send': mutation((account, body) => {
      const target = profileOf(body.handle);
      if (!target) return refusal(404, 'No member uses that handle.', 'not_found');
      const existing = relationshipBetween(account.handle, target.handle);
      if (existing?.state === 'accepted') return json(200, { state: 'accepted', direction: 'outgoing', relationshipId: existing.id });
      if (existing) return json(200, { state: 'pending', direction: existing.from === account.handle ? 'outgoing' : 'incoming', relationshipId: existing.id });
      const r = { id: newId('rel'), from: account.handle, to: target.handle, state: 'pending', revision: 1 };
      state.relationships.push(r);
      return json(200, { state: 'pending', direction: 'outgoing', relationshipId: r.id });
    }),
    'POST accept': mutation((account, body) => {
      const [r, fail] = findRelationship(account, body);
      if (fail) return fail;
      Object.assign(r, { state: 'accepted', revision: r.revision + 1 });
      return json(200, { state: 'accepted' });
    }),
    ...Object.fromEntries(['decline', 'cancel', 'remove'].map((action) => [`POST ${action}`, mutation((account, body) => {
      const [r, fail] = findRelationship(account, body);
      if (fail) return fail;
      state.relationships.splice(state.relationships.indexOf(r), 1);
      return json(200, { ok: true });
    })])),
    'POST block': mutation((account, body) => {
      const [r, fail] = findRelationship(account, body);
      if (fail) return fail;
      const target = r.from === account.handle ? r.to : r.from;
      state.relationships = state.relationships.filter((x) => x !== r);
      const block = { id: newId('block'), by: account.handle, target, name: profileOf(target)?.displayName ?? target };
      state.blocks.push(block);
      return json(200, { blockId: block.id });
    }),
    'POST unblock': mutation((account, body) => {
      const block = state.blocks.find((b) => b.id === body.blockId && b.by === account.handle);
      if (!block) return refusal(404, 'This block is no longer in place.', 'not_found');
      state.blocks.splice(state.blocks.indexOf(block), 1);
      return json(200, { ok: true });
    }),
    'POST report': mutation((account, body) => {
      state.reports.push({ id: newId('report'), by: account.handle, relationshipId: body.relationshipId ?? null,
        blockId: body.blockId ?? null, reason: body.reason });
      return json(200, { ok: true });
    }),
  };

  // ---- collectibles: just enough to connect and disconnect
  const collectibles = {
    'POST connect': ({ body }) => {
      const account = Object.values(accounts).find((a) => a.code === body?.code);
      if (!account) return refusal(401, 'That code has expired.', 'invalid_code');
      live.add(account.token);
      return json(200, { account: 'collector', token: account.token });
    },
    'GET snapshot': ({ account }) => (account ? json(200, { cards: [], connected: true }) : refusal(401, 'Sign in again.')),
    'POST disconnect': ({ token }) => {
      live.delete(token);
      return json(200, { connected: false });
    },
  };

  const AREAS = { hub, friends, collectibles };
  // What a page's own area handlers may use: the shared members, profiles and replies.
  const kit = { json, refusal, areaSnapshotBase, profileOf, ownProfile, contactOf, newId, page, state };
  function builtIn(req) {
    const [, , area, action] = req.path.split('/');
    const handler = AREAS[area]?.[`${req.method} ${action}`];
    if (handler) return handler(req);
    return refusal(404, 'Not found.');
  }

  function send(res, answer) {
    if (answer === DROP) {
      res.socket.destroy();
      return;
    }
    const payload = answer.raw ?? Buffer.from(JSON.stringify(answer.body ?? null));
    res.writeHead(answer.status, { 'Content-Type': answer.type ?? 'application/json', 'Content-Length': payload.length });
    res.end(payload);
  }

  const server = https.createServer({ key, cert }, (incoming, res) => {
    const chunks = [];
    incoming.on('data', (c) => chunks.push(c));
    incoming.on('end', async () => {
      const url = new URL(incoming.url, `https://${SERVICE_HOST}`);
      const text = Buffer.concat(chunks).toString('utf8');
      let body = null;
      try {
        body = text ? JSON.parse(text) : null;
      } catch {
        body = text;
      }
      const token = incoming.headers['x-lanternoak-session'] || null;
      const account = token && live.has(token) ? accountOf(token) : null;
      const req = { method: incoming.method, path: url.pathname, query: Object.fromEntries(url.searchParams), body: body ?? {},
        rawBody: text, token, account, headers: incoming.headers };
      log.push({ method: req.method, path: req.path, query: req.query, body: req.body, account: account?.key ?? null });
      const next = async () => builtIn(req);
      const intercept = intercepts.get(`${req.method} ${req.path}`);
      try {
        send(res, await (intercept ? intercept(req, next) : next()));
      } catch (error) {
        send(res, refusal(500, String(error)));
      }
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

  return {
    port: server.address().port,
    caFile: path.join(dir, 'ca.pem'),
    state,
    /** Requests as they arrived, optionally only those of one method and path. */
    requests(method, pathname) {
      return log.filter((r) => (!method || r.method === method) && (!pathname || r.path === pathname));
    },
    clearRequests() {
      log.length = 0;
    },
    /** `handler(req, next)` answers the route instead; `next()` gives the built-in answer (and its effect). */
    intercept(method, pathname, handler) {
      intercepts.set(`${method} ${pathname}`, handler);
    },
    release(method, pathname) {
      intercepts.delete(`${method} ${pathname}`);
    },
    /** Holds the next replies of a route until the returned function is called. */
    hold(method, pathname) {
      let open;
      const gate = new Promise((resolve) => (open = resolve));
      this.intercept(method, pathname, async (req, next) => {
        await gate;
        return next();
      });
      return () => {
        this.release(method, pathname);
        open();
      };
    },
    /**
     * Adds (or replaces) the routes of one area: `handlers` maps "METHOD action" to
     * `(req, kit) => answer`, where `kit` holds json/refusal replies, areaSnapshotBase(account,
     * grant), profileOf, ownProfile, contactOf, newId, page(list, after) and the shared state.
     */
    defineArea(area, handlers) {
      AREAS[area] = Object.fromEntries(Object.entries(handlers).map(([route, handler]) => [route, (req) => handler(req, kit)]));
    },
    /** A relationship between two handles: "pending" from `from` to `to`, or "accepted". */
    addRelationship(from, to, relationshipState = 'accepted') {
      const r = { id: newId('rel'), from, to, state: relationshipState, revision: 1 };
      state.relationships.push(r);
      return r.id;
    },
    addBlock(by, target) {
      const block = { id: newId('block'), by, target, name: profileOf(target)?.displayName ?? target };
      state.blocks.push(block);
      return block.id;
    },
    /** Makes one account's profile what a test needs (by handle). */
    editProfile(handle, changes) {
      Object.assign(profileOf(handle), changes);
    },
    close() {
      return new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(resolve);
      });
    },
  };
}
