// The creators area of the fake web service: storefronts with their projects, credits and
// followers, published updates with per-account read marks, the follow feed, reports, and the
// confirmed-change receipts of fake-receipts.mjs. Further actions (the workspace's) are added
// from their own files through `defineRead` and `defineChange`, on the same state.
//
//   const creators = addCreators(service);
//   const id = creators.addSpace({ slug: 'north-team', title: 'North Team', color: 'rose', projects: ['openmw'] });
//   creators.addUpdate(id, { title: 'Version 2', body: '…' });
//   creators.defineChange('space-save', (req, ctx) => ctx.json(200, { revision: 2 }));   // receipt added
//   creators.receipts.wrongHash = true;
import { randomBytes, randomUUID } from 'node:crypto';
import { AVATAR_WEBP } from './fake-community.mjs';
import { hashCreatorChange } from '../../../ui/src/community/rules/canonicalJson.js';
import { validateCreatorChange } from '../../../ui/src/community/rules/creatorChangeRules.js';
import { emptyStorefrontDocument } from '../../../ui/src/community/rules/documentRules.js';
import { COMMUNITY_CATALOGUE } from '../../../ui/src/generated/community-catalogue.js';
import { receiptBook } from './fake-receipts.mjs';

const PREFIX = '/api/creators/';
export const SITE = 'https://community.marrowvista.games';
export const NOT_CONNECTED = 'Connect Creator workspace access first.';

const json = (status, body) => ({ status, body });
const refusal = (status, error, code) => json(status, code ? { error, code } : { error });
export const contentVersion = () => randomBytes(16).toString('hex');

/** A project as the service describes it, from the community catalogue (`extra` overrides fields). */
export function serviceProject(id, extra = {}) {
  const entry = COMMUNITY_CATALOGUE.find((p) => p.id === id) || { id, title: id, subtitle: '', status: 'available', requirements: '' };
  return {
    id, title: entry.title, subtitle: entry.subtitle, status: entry.status, requirements: entry.requirements,
    thumbnail: `${SITE}/media/projects/${id}.jpg`, url: `${SITE}/projects/${id}`,
    repo: entry.repo ? `https://github.com/${entry.repo}` : '', ...extra,
  };
}

export function addCreators(service, { pageSize = 6, updatePage = 3 } = {}) {
  const state = {
    spaces: [], updates: [], reports: [], invitations: [], transfers: [], media: new Map(),
    clock: Date.parse('2026-11-20T09:00:00Z'),
  };
  const granted = (account) => Boolean(account?.grants.includes('creators'));
  const profileOf = (handle) => service.state.profiles.find((p) => p.handle === handle) || null;
  const receipts = receiptBook({ validate: validateCreatorChange, hashChange: hashCreatorChange, granted, notConnected: NOT_CONNECTED });
  const stamp = () => new Date((state.clock += 3600000)).toISOString();
  const spaceOf = (id) => state.spaces.find((s) => s.id === id) || null;
  const isPublic = (space) => space?.state === 'public';
  const page = (list, after, size = pageSize) => {
    const start = Number.parseInt(after || '0', 10) || 0;
    return { items: list.slice(start, start + size), nextCursor: start + size < list.length ? String(start + size) : null };
  };
  const memberOf = (space, account) => space.members.find((m) => m.handle && m.handle === account?.handle) || null;
  const followedBy = (account) => state.spaces.filter((s) => s.followers.has(account.key));
  const published = (space) => state.updates.filter((u) => u.spaceId === space.id && u.published).sort((a, b) => (a.publishedAt < b.publishedAt ? 1 : -1));
  const updateView = (u, account) => ({
    id: u.id, spaceId: u.spaceId, kind: u.kind, title: u.title, body: u.body, publishedAt: u.publishedAt, contentVersion: u.contentVersion,
    ...(account ? { unread: !u.readers.has(account.key), creator: { spaceId: u.spaceId, title: spaceOf(u.spaceId)?.document.title ?? '' } } : {}),
  });
  const feedOf = (account) => state.updates
    .filter((u) => u.published && isPublic(spaceOf(u.spaceId)) && spaceOf(u.spaceId).followers.has(account.key))
    .sort((a, b) => (a.publishedAt < b.publishedAt ? 1 : -1));
  const directoryItem = (space, account) => {
    const followed = account && space.followers.has(account.key);
    const available = isPublic(space);
    return {
      id: space.id, slug: available ? space.document.slug : '', kind: space.kind, available,
      title: available ? space.document.title : (followed ? space.followedNames.get(account.key) : ''),
      tagline: available ? space.document.tagline : '', color: space.document.color, logoId: available ? space.document.logoId : '',
      projectCount: space.projects.length, followers: space.followers.size,
      unread: followed ? published(space).filter((u) => !u.readers.has(account.key)).length : 0,
    };
  };
  const mineItem = (space, account) => ({
    id: space.id, title: space.document.title, tagline: space.document.tagline, color: space.document.color, logoId: space.document.logoId,
    kind: space.kind, role: memberOf(space, account).role, state: space.state === 'public' ? 'active' : space.state,
    draftStatus: space.draftStatus, isPublic: isPublic(space),
  });
  const matches = (q) => (item) => !q || `${item.title} ${item.tagline}`.toLowerCase().includes(q);
  const storefrontOf = (space, account) => ({
    spaceId: space.id, kind: space.kind, document: space.document, projects: space.projects.map((p) => ({ ...p })),
    following: Boolean(account && space.followers.has(account.key)), followers: space.followers.size,
    credits: space.members.filter((m) => m.credit !== false).map((m) => ({ handle: m.handle, displayName: profileOf(m.handle)?.displayName ?? m.handle, role: m.role })),
    contentVersion: space.contentVersion,
  });

  // What handlers of this area (and of the files that add to it) work with.
  const ctx = {
    json, refusal, state, granted, profileOf, spaceOf, isPublic, memberOf, page, stamp, storefrontOf, updateView, receipts,
    areaBase: (account) => areaBase(account),
  };
  function areaBase(account) {
    const connected = granted(account);
    const own = connected && account.handle ? profileOf(account.handle) : null;
    return {
      connected, needsCommunityGrant: Boolean(account) && !connected, accountKey: account?.key ?? null,
      profile: own ? { status: own.status, isPublic: own.isPublic, handle: own.handle, displayName: own.displayName } : null,
      isModerator: Boolean(connected && account.admin),
    };
  }
  const readyForChange = (work) => (req) => (granted(req.account) ? work(req) : refusal(401, NOT_CONNECTED, 'unauthorised'));

  const reads = {
    snapshot: ({ account, query }) => {
      const base = areaBase(account);
      const q = (query.q || '').trim().toLowerCase();
      const view = base.connected ? query.view || 'directory' : 'directory';
      let items = [];
      if (view === 'directory') items = state.spaces.filter(isPublic).map((s) => directoryItem(s, base.connected ? account : null));
      else if (view === 'following') items = followedBy(account).map((s) => directoryItem(s, account));
      else if (view === 'mine') items = state.spaces.filter((s) => memberOf(s, account)).map((s) => mineItem(s, account));
      else if (view === 'feed') items = feedOf(account).map((u) => updateView(u, account));
      if (view !== 'feed') items = items.filter(matches(q));
      const counts = base.connected ? {
        unread: feedOf(account).filter((u) => !u.readers.has(account.key)).length,
        invitations: state.invitations.filter((i) => i.recipient === account.handle && i.status === 'pending').length,
        transfers: state.transfers.filter((t) => t.recipient === account.handle && t.status === 'pending').length,
      } : { unread: 0, invitations: 0, transfers: 0 };
      return json(200, { ...base, counts, ...page(items, query.after) });
    },
    space: ({ account, query }) => {
      const space = state.spaces.find((s) => (query.id ? s.id === query.id : s.document.slug === query.slug));
      if (!isPublic(space)) return refusal(404, 'This storefront is unavailable.', 'not_found');
      return json(200, { accountKey: account?.key ?? null, storefront: storefrontOf(space, account) });
    },
    updates: ({ account, query }) => {
      const space = spaceOf(query.spaceId);
      if (!isPublic(space)) return refusal(404, 'This storefront is unavailable.', 'not_found');
      return json(200, { accountKey: account?.key ?? null, ...page(published(space).map((u) => updateView(u, null)), query.after, updatePage) });
    },
    media: ({ query }) => (state.media.has(query.id) ? { status: 200, type: 'image/webp', raw: state.media.get(query.id) }
      : refusal(404, 'This image is unavailable.', 'not_found')),
    request: receipts.lookup,
  };

  const changes = {
    follow: ({ account, change }) => {
      const space = spaceOf(change.spaceId);
      if (!isPublic(space)) return refusal(404, 'This storefront is unavailable.', 'not_found');
      space.followers.add(account.key);
      space.followedNames.set(account.key, space.document.title);
      return json(200, { following: true, followers: space.followers.size });
    },
    unfollow: ({ account, change }) => {
      const space = spaceOf(change.spaceId);
      if (!space) return refusal(404, 'This storefront is unavailable.', 'not_found');
      space.followers.delete(account.key);
      space.followedNames.delete(account.key);
      return json(200, { following: false, followers: space.followers.size });
    },
    report: ({ account, change }) => {
      const space = spaceOf(change.spaceId);
      const target = change.updateId ? state.updates.find((u) => u.id === change.updateId && u.spaceId === change.spaceId) : space;
      if (!target || !isPublic(space)) return refusal(404, 'This content is no longer public.', 'not_found');
      if (target.contentVersion !== change.contentVersion) {
        return refusal(409, 'This content changed. Refresh and review it before reporting.', 'stale_content');
      }
      const report = { id: randomUUID(), by: account.key, spaceId: change.spaceId, updateId: change.updateId ?? null, reason: change.reason,
        contentVersion: change.contentVersion, status: 'open', revision: 1 };
      state.reports.push(report);
      return json(200, { reportId: report.id });
    },
  };

  const routes = {};
  const register = () => service.defineArea('creators', routes);
  const api = {
    state,
    receipts,
    ctx,
    /** A read (GET) action: `handler(req, ctx, previous)`, where `previous()` answers as the read it replaces would. */
    defineRead(action, handler) {
      const replaced = routes[`GET ${action}`];
      routes[`GET ${action}`] = (req) => handler(req, ctx, replaced ? () => replaced(req) : null);
      register();
    },
    /** A change (POST) action confirmed by its receipt: `handler(req, ctx)` gets `req.change`. */
    defineChange(action, handler) {
      routes[`POST ${action}`] = receipts.change(action, (req) => handler(req, ctx));
      register();
    },
    /** A POST action without a receipt (a read marker). */
    definePost(action, handler) {
      routes[`POST ${action}`] = (req) => handler(req, ctx);
      register();
    },
    /**
     * A storefront: `members` [{ handle, role, credit }] (the first is the owner), `projects` ids or
     * project records, `state` "public" (default), "draft" or "hidden", and document fields.
     */
    addSpace({ kind = 'individual', members = [], projects = [], state: spaceState = 'public', logo = false, banner = false,
      draftStatus = 'none', revision = 1, ...document } = {}) {
      const id = randomUUID();
      const doc = { ...emptyStorefrontDocument(), ...document };
      for (const [slot, wanted] of [['logoId', logo], ['bannerId', banner]]) {
        if (!wanted) continue;
        doc[slot] = randomUUID();
        state.media.set(doc[slot], AVATAR_WEBP);
      }
      state.spaces.push({
        id, kind, document: doc, projects: projects.map((p) => (typeof p === 'string' ? serviceProject(p) : p)),
        members: members.map((m, i) => ({ role: i === 0 ? 'owner' : 'member', credit: true, ...m })),
        followers: new Set(), followedNames: new Map(), state: spaceState, draftStatus, revision, contentVersion: contentVersion(),
      });
      return id;
    },
    /** A published update of a storefront (newest last added). */
    addUpdate(spaceId, { kind = 'update', title = 'Update', body = 'A new build is out.', published = true } = {}) {
      const update = { id: randomUUID(), spaceId, kind, title, body, published, publishedAt: stamp(), contentVersion: contentVersion(),
        readers: new Set(), revision: 1 };
      state.updates.push(update);
      return update.id;
    },
    /** Makes `accountKey` a follower of the storefront, as a confirmed follow would. */
    follow(spaceId, accountKey) {
      const space = spaceOf(spaceId);
      space.followers.add(accountKey);
      space.followedNames.set(accountKey, space.document.title);
    },
    spaceOf,
    intercept: (method, action, handler) => service.intercept(method, PREFIX + action, handler),
    release: (method, action) => service.release(method, PREFIX + action),
    hold: (method, action) => service.hold(method, PREFIX + action),
    requests: (method, action) => service.requests(method, action ? PREFIX + action : undefined)
      .filter((r) => r.path.startsWith(PREFIX)),
  };

  for (const [action, handler] of Object.entries(reads)) routes[`GET ${action}`] = (req) => handler(req, ctx);
  for (const [action, handler] of Object.entries(changes)) routes[`POST ${action}`] = receipts.change(action, (req) => handler(req, ctx));
  routes['POST ack-update'] = readyForChange(({ account, body }) => {
    const update = state.updates.find((u) => u.id === body.updateId);
    if (!update) return refusal(404, 'This update is unavailable.', 'not_found');
    update.readers.add(account.key);
    return json(200, { ok: true });
  });
  register();
  return api;
}
