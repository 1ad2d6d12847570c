// The curators area of the fake web service: guides with their documents, published
// recommendations and followers, a followed feed with per-account read marks, the owner's
// workspace records and recommendation drafts, private reports, the moderators' queues, and the
// confirmed-change receipts of fake-receipts.mjs (a wrong-hash switch; `request` 404 until saved).
//
//   const curators = addCurators(service);
//   const id = curators.addGuide({ slug: 'quiet-ports', title: 'Quiet Ports', owner: 'ann-lee',
//     recommendations: [{ projectId: 'openmw', verdict: 'recommended', body: '…' }] });
//   curators.follow(id, 'account-b');
//   curators.receipts.wrongHash = true;
import { randomBytes, randomUUID } from 'node:crypto';
import { AVATAR_WEBP } from './fake-community.mjs';
import { serviceProject } from './fake-creators.mjs';
import { receiptBook } from './fake-receipts.mjs';
import { hashCuratorChange } from '../../../ui/src/community/rules/canonicalJson.js';
import { validateCuratorChange } from '../../../ui/src/community/rules/curatorChangeRules.js';
import { emptyCuratorDocument } from '../../../ui/src/community/rules/documentRules.js';

export const NOT_CONNECTED = 'Connect Curator access first.';
const json = (status, body) => ({ status, body });
const refusal = (status, error, code) => json(status, code ? { error, code } : { error });
export const contentVersion = () => randomBytes(16).toString('hex');
const STALE = 'This curator record changed. Refresh it before saving.';

// `brandingMedia`: the creators area's pictures (id → bytes), which a guide's branding may name.
export function addCurators(service, { pageSize = 6, recommendationPage = 10, brandingMedia = new Map() } = {}) {
  const state = { guides: [], recommendations: [], events: [], reports: [], media: new Map(), clock: Date.parse('2026-11-20T09:00:00Z') };
  const granted = (account) => Boolean(account?.grants.includes('curators'));
  const receipts = receiptBook({ validate: validateCuratorChange, hashChange: hashCuratorChange, granted, notConnected: NOT_CONNECTED });
  const stamp = () => new Date((state.clock += 3600000)).toISOString();
  const profileOf = (handle) => service.state.profiles.find((p) => p.handle === handle) || null;
  const guideOf = (id) => state.guides.find((g) => g.id === id) || null;
  const isPublic = (guide) => guide?.state === 'public';
  const page = (list, after, size = pageSize) => {
    const start = Number.parseInt(after || '0', 10) || 0;
    return { items: list.slice(start, start + size), nextCursor: start + size < list.length ? String(start + size) : null };
  };
  const roleOf = (guide, account) => guide.members.find((m) => m.handle && m.handle === account?.handle)?.role || null;
  const published = (guide) => state.recommendations.filter((r) => r.spaceId === guide.id && r.status === 'approved' && !r.withdrawn);
  const publicRecommendation = (r) => ({
    id: r.id, projectId: r.projectId, project: serviceProject(r.projectId, r.project), document: r.document, updatedAt: r.updatedAt,
    contentVersion: r.contentVersion,
  });
  const unreadOf = (guide, account) => state.events.filter((e) => e.spaceId === guide.id && !e.readers.has(account.key)).length;
  const listItem = (guide, account) => ({
    id: guide.id, title: isPublic(guide) ? guide.document.title : guide.followNames.get(account?.key) ?? guide.document.title,
    tagline: guide.document.tagline, color: guide.document.color, logoId: guide.document.logoId, kind: guide.kind,
    language: guide.document.language, available: isPublic(guide), recommendationCount: published(guide).length,
    followers: guide.followers.size, unread: account ? unreadOf(guide, account) : 0,
  });
  const matches = (guide, q, language) => (!q || `${guide.document.title} ${guide.document.tagline} ${guide.document.slug}`.toLowerCase().includes(q))
    && (!language || guide.document.language === language);
  const feedOf = (account) => state.events
    .filter((e) => isPublic(guideOf(e.spaceId)) && guideOf(e.spaceId).followers.has(account.key))
    .sort((a, b) => (a.publishedAt < b.publishedAt ? 1 : -1));
  const feedEntry = (e, account) => {
    const r = state.recommendations.find((x) => x.id === e.recommendationId);
    const guide = guideOf(e.spaceId);
    return { eventId: e.id, unread: !e.readers.has(account.key), publishedAt: e.publishedAt, curator: { id: guide.id, title: guide.document.title },
      contentVersion: e.contentVersion, recommendation: publicRecommendation(r) };
  };
  const base = (account) => ({
    connected: granted(account), needsCommunityGrant: Boolean(account) && !granted(account), accountKey: account?.key ?? null,
    profile: granted(account) && account.handle ? { status: profileOf(account.handle)?.status ?? 'active' } : null,
    isModerator: granted(account) && Boolean(account.admin),
  });
  const spaceTarget = (query) => (query.id ? guideOf(query.id) : state.guides.find((g) => g.document.slug === query.slug)) || null;
  const owned = (req) => {
    const guide = guideOf(req.change?.spaceId ?? req.query?.id ?? req.query?.spaceId);
    const role = guide && roleOf(guide, req.account);
    return role ? [guide, role] : [null, null];
  };
  const manageView = (guide, account) => {
    const role = roleOf(guide, account);
    const credit = guide.credits.get(account.handle) || { sharing: false, revision: 0 };
    return {
      enabled: guide.enabled, ...(guide.enabled ? { document: guide.document } : {}), revision: guide.revision,
      spaceRevision: guide.spaceRevision, spaceTitle: guide.spaceTitle, spaceSlug: guide.spaceSlug, slug: guide.document.slug,
      kind: guide.kind, role, isOwner: role === 'owner', draftNumber: guide.draftNumber, draftStatus: guide.draftStatus,
      publicNumber: guide.publicNumber, publicOwnerConsent: guide.publicOwnerConsent, available: isPublic(guide),
      reviewNote: guide.reviewNote, ownerStatus: 'active', spaceState: 'active', spaceHold: false, archived: guide.state === 'archived',
      moderationHold: guide.moderationHold, credit: { ...credit, eligible: Boolean(profileOf(account.handle)?.isPublic) },
      approvedRecommendations: published(guide).map(publicRecommendation),
    };
  };
  const manageRecommendation = (r, account) => ({
    id: r.id, projectId: r.projectId, project: serviceProject(r.projectId, r.project), document: r.document, status: r.status,
    revision: r.revision, updatedAt: r.updatedAt, reviewNote: r.reviewNote ?? '', publicNumber: r.publicNumber ?? null,
    withdrawn: r.withdrawn, hasPendingEdit: false, moderationHold: false, self: r.author === account.handle,
  });
  const bumpPage = (guide) => {
    guide.revision += 1;
    guide.draftNumber += 1;
  };

  const routes = {
    'GET snapshot': ({ account, query }) => {
      const view = query.view || 'directory';
      const q = (query.q || '').toLowerCase();
      const reply = { ...base(account), counts: { unread: granted(account) ? feedOf(account).filter((e) => !e.readers.has(account.key)).length : 0 } };
      let list = [];
      if (view === 'directory') list = state.guides.filter((g) => isPublic(g) && matches(g, q, query.language)).map((g) => listItem(g, account));
      else if (!granted(account)) list = [];
      else if (view === 'following') list = state.guides.filter((g) => g.followers.has(account.key) && matches(g, q, query.language)).map((g) => listItem(g, account));
      else if (view === 'feed') list = feedOf(account).filter((e) => query.unread !== '1' || !e.readers.has(account.key)).map((e) => feedEntry(e, account));
      else if (view === 'workspaces') {
        list = state.guides.filter((g) => roleOf(g, account) && matches(g, q)).map((g) => ({
          id: g.id, kind: g.kind, role: roleOf(g, account), title: g.enabled ? g.document.title : g.spaceTitle, enabled: g.enabled }));
      }
      return json(200, { ...reply, ...page(list, query.after) });
    },
    'GET space': ({ account, query }) => {
      const guide = spaceTarget(query);
      if (query.view === 'manage') {
        if (!granted(account)) return refusal(401, NOT_CONNECTED, 'unauthorised');
        if (!guide || !roleOf(guide, account)) return refusal(404, 'This curator workspace is unavailable.', 'not_found');
        return json(200, { accountKey: account.key, space: manageView(guide, account) });
      }
      if (!isPublic(guide)) return refusal(404, 'This curator guide is unavailable.', 'not_found');
      const credits = [...guide.credits].filter(([, c]) => c.sharing).map(([handle]) => ({ handle, displayName: profileOf(handle)?.displayName ?? handle }));
      return json(200, {
        accountKey: account?.key ?? null,
        space: {
          id: guide.id, kind: guide.kind, document: guide.document, recommendations: published(guide).map(publicRecommendation), credits,
          following: Boolean(account && guide.followers.has(account.key)), followers: guide.followers.size, contentVersion: guide.contentVersion,
        },
      });
    },
    'GET media': ({ query }) => {
      if (state.media.has(query.id)) return { status: 200, ...state.media.get(query.id) };
      return brandingMedia.has(query.id) ? { status: 200, type: 'image/webp', raw: brandingMedia.get(query.id) } : refusal(404, 'No picture.', 'not_found');
    },
    'GET request': receipts.lookup,
    'GET projects': ({ account }) => (granted(account)
      ? json(200, { accountKey: account.key, items: state.projectChoices.map((id) => serviceProject(id)) })
      : refusal(401, NOT_CONNECTED, 'unauthorised')),
    'GET recommendations': ({ account, query }) => {
      if (!granted(account)) return refusal(401, NOT_CONNECTED, 'unauthorised');
      const guide = guideOf(query.spaceId);
      if (!guide || !roleOf(guide, account)) return refusal(404, 'This curator workspace is unavailable.', 'not_found');
      const mine = state.recommendations.filter((r) => r.spaceId === guide.id)
        .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : a.id < b.id ? 1 : -1));
      const list = (query.id ? mine.filter((r) => r.id === query.id) : mine).map((r) => manageRecommendation(r, account));
      return json(200, { accountKey: account.key, ...page(list, query.after, recommendationPage) });
    },
    'GET moderation': ({ account, query }) => {
      if (!granted(account) || !account.admin) return refusal(403, 'Only moderators review curator content.', 'forbidden');
      return json(200, { accountKey: account.key, ...page(state.queues[query.view || 'pages'] || [], query.after) });
    },
    'POST ack': ({ account, body }) => {
      if (!granted(account)) return refusal(401, NOT_CONNECTED, 'unauthorised');
      const event = state.events.find((e) => e.id === body.eventId);
      if (!event) return refusal(404, 'This recommendation is no longer in your feed.', 'not_found');
      event.readers.add(account.key);
      return json(200, { ok: true });
    },
    'POST follow': receipts.change('follow', ({ account, change }) => {
      const guide = guideOf(change.spaceId);
      if (!isPublic(guide)) return refusal(404, 'This curator guide is unavailable.', 'not_found');
      guide.followers.add(account.key);
      guide.followNames.set(account.key, guide.document.title);
      return json(200, { following: true });
    }),
    'POST unfollow': receipts.change('unfollow', ({ account, change }) => {
      guideOf(change.spaceId)?.followers.delete(account.key);
      return json(200, { following: false });
    }),
    'POST report': receipts.change('report', ({ account, change }) => {
      state.reports.push({ by: account.key, ...change });
      return json(200, { reported: true });
    }),
    'POST enable': receipts.change('enable', (req) => {
      const [guide, role] = owned(req);
      if (role !== 'owner') return refusal(403, 'Only the workspace owner can enable its curator guide.', 'forbidden');
      if (guide.spaceRevision !== req.change.spaceRevision) return refusal(409, STALE, 'stale');
      Object.assign(guide, { enabled: true, document: req.change.document, draftStatus: 'draft' });
      bumpPage(guide);
      return json(200, { revision: guide.revision });
    }),
    'POST page-save': receipts.change('page-save', (req) => {
      const [guide] = owned(req);
      if (!guide) return refusal(404, 'This curator workspace is unavailable.', 'not_found');
      if (guide.revision !== req.change.revision || guide.spaceRevision !== req.change.spaceRevision) return refusal(409, STALE, 'stale');
      guide.document = req.change.document;
      guide.draftStatus = 'draft';
      bumpPage(guide);
      return json(200, { revision: guide.revision });
    }),
    ...Object.fromEntries([['page-submit', 'submitted'], ['page-withdraw', 'withdrawn']].map(([action, status]) => [`POST ${action}`,
      receipts.change(action, (req) => {
        const [guide, role] = owned(req);
        if (role !== 'owner') return refusal(403, 'Only the workspace owner controls page publication.', 'forbidden');
        if (guide.revision !== req.change.revision) return refusal(409, STALE, 'stale');
        guide.draftStatus = status;
        return json(200, { draftStatus: status });
      })])),
    'POST credit': receipts.change('credit', (req) => {
      const [guide] = owned(req);
      const credit = guide.credits.get(req.account.handle) || { sharing: false, revision: 0 };
      if (credit.revision !== req.change.revision) return refusal(409, 'Refresh your curator credit before changing it.', 'stale');
      guide.credits.set(req.account.handle, { sharing: req.change.shareCredit, revision: credit.revision + 1 });
      return json(200, { sharing: req.change.shareCredit });
    }),
    'POST recommendation-save': receipts.change('recommendation-save', (req) => {
      const [guide] = owned(req);
      if (!guide) return refusal(404, 'This curator workspace is unavailable.', 'not_found');
      const { change } = req;
      if (change.recommendationId) {
        const r = state.recommendations.find((x) => x.id === change.recommendationId);
        if (!r || r.revision !== change.revision) return refusal(409, STALE, 'stale');
        Object.assign(r, { document: change.document, revision: r.revision + 1, status: 'draft', updatedAt: stamp() });
        return json(200, { id: r.id, revision: r.revision });
      }
      const r = { id: randomUUID(), spaceId: guide.id, projectId: change.projectId, document: change.document, status: 'draft', revision: 1,
        updatedAt: stamp(), contentVersion: contentVersion(), withdrawn: false, author: req.account.handle };
      state.recommendations.push(r);
      return json(200, { id: r.id, revision: 1 });
    }),
    ...Object.fromEntries([['recommendation-submit', 'submitted'], ['recommendation-withdraw', 'withdrawn']].map(([action, status]) => [`POST ${action}`,
      receipts.change(action, ({ change }) => {
        const r = state.recommendations.find((x) => x.id === change.recommendationId);
        if (!r || r.revision !== change.revision) return refusal(409, STALE, 'stale');
        Object.assign(r, { status, revision: r.revision + 1, withdrawn: status === 'withdrawn', updatedAt: stamp() });
        return json(200, { status });
      })])),
    ...Object.fromEntries(['review-page', 'review-recommendation', 'resolve-report', 'moderate-page', 'moderate-recommendation'].map((action) => [
      `POST ${action}`, receipts.change(action, ({ account, change }) => {
        if (!account.admin) return refusal(403, 'Only moderators review curator content.', 'forbidden');
        state.decisions.push({ action, ...change });
        for (const list of Object.values(state.queues)) {
          const index = list.findIndex((item) => [change.reviewId, change.reportId].includes(item.id)
            || (change.recommendationId && item.recommendationId === change.recommendationId));
          if (index >= 0) list.splice(index, 1);
        }
        return json(200, { decided: true });
      })])),
  };
  state.projectChoices = ['zelda64', 'openmw', 'shipwright', 'perfect-dark', 'max-payne-3'];
  state.queues = { pages: [], recommendations: [], reports: [], hidden: [] };
  state.decisions = [];
  service.defineArea('curators', routes);

  const api = {
    state,
    receipts,
    /**
     * A guide on a workspace owned by `owner` (a handle), by default a new one (`id` names a creator space of
     * fake-creators.mjs for its branding and team); `recommendations` are published unless `status` says otherwise.
     */
    addGuide({ id = randomUUID(), slug, title, tagline = '', about = '', color = 'mint', language = 'en', kind = 'individual', owner = 'ann-lee',
      members = [], guideState = 'public', enabled = true, recommendations = [], featured = [], series = [], logo = null, banner = null } = {}) {
      const document = { ...emptyCuratorDocument(), slug, title, tagline, about, color, language, featured, series };
      for (const [slot, picture] of [['logoId', logo], ['bannerId', banner]]) {
        if (!picture) continue;
        document[slot] = randomUUID();
        state.media.set(document[slot], picture === true ? { type: 'image/webp', raw: AVATAR_WEBP } : picture);
      }
      const guide = {
        id, kind, document, state: guideState, enabled, followers: new Set(), followNames: new Map(), contentVersion: contentVersion(),
        credits: new Map(), members: [{ handle: owner, role: 'owner' }, ...members], revision: 1, spaceRevision: 1, draftNumber: 1,
        draftStatus: 'draft', publicNumber: guideState === 'public' ? 1 : null, publicOwnerConsent: true, reviewNote: '',
        moderationHold: false, spaceTitle: title, spaceSlug: slug,
      };
      state.guides.push(guide);
      for (const r of recommendations) api.addRecommendation(id, r);
      return id;
    },
    addRecommendation(spaceId, { projectId, verdict = 'recommended', body = 'A steady, faithful port worth your evening.', disclosure = 'none',
      testing = 'not-tested', testedVersion = '', fullReviewUrl = '', status = 'approved', project = {}, author, event = status === 'approved' } = {}) {
      const r = {
        id: randomUUID(), spaceId, projectId, project, status, revision: 1, updatedAt: stamp(), contentVersion: contentVersion(),
        withdrawn: false, author: author ?? guideOf(spaceId).members[0].handle,
        document: { verdict, body, fullReviewUrl, language: 'en', disclosure, testing, testedVersion },
      };
      state.recommendations.push(r);
      if (event) {
        state.events.push({ id: randomUUID(), spaceId, recommendationId: r.id, publishedAt: r.updatedAt, contentVersion: r.contentVersion, readers: new Set() });
      }
      return r.id;
    },
    guide: guideOf,
    recommendation: (id) => state.recommendations.find((r) => r.id === id) || null,
    follow(spaceId, accountKey) {
      guideOf(spaceId).followers.add(accountKey);
      guideOf(spaceId).followNames.set(accountKey, guideOf(spaceId).document.title);
    },
    /** Takes a recommendation off the public guide, as a withdrawal by its curator does. */
    withdraw(id) {
      api.recommendation(id).withdrawn = true;
    },
  };
  return api;
}
