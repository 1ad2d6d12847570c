import { describe, expect, it } from 'vitest';
import {
  adoptLoadedWorkspace, claimOffers, pageEditable, previewProjects, reportDecisions, updateOffers,
} from './creatorWorkspaceRules.js';
import { draftFromService } from '../../workspace/workspaceRules.js';

describe('the draft a load leaves in the editor', () => {
  const base = { revision: 3, draft: { title: 'Base' } };
  const newer = { revision: 4, draft: { title: 'Newer' } };
  const same = { revision: 3, draft: { title: 'Same' } };
  const typed = { ...draftFromService({}), title: 'Typed' };
  it.each([
    ['the first load', { base: null, draft: typed, dirty: true }, newer, 'Newer', false],
    ['a forced load', { base, draft: typed, dirty: true, forced: true, conflict: true }, newer, 'Newer', false],
    ['a load over a clean draft', { base, draft: typed, dirty: false }, newer, 'Newer', false],
    ['a newer revision under unsaved text', { base, draft: typed, dirty: true, conflict: false }, newer, 'Typed', true],
    ['the same revision under unsaved text', { base, draft: typed, dirty: true, conflict: false }, same, 'Typed', false],
  ])('%s', (_, editor, loaded, title, conflict) => {
    const next = adoptLoadedWorkspace(editor, loaded);
    expect(next.draft.title).toBe(title);
    expect(next.conflict).toBe(conflict);
    expect(next.base).toBe(title === 'Typed' ? base : loaded);
  });
});

describe('which records accept changes', () => {
  const active = { status: 'active' };
  const open = { state: 'active', moderationHold: false, ownerActive: true, draftStatus: 'draft' };
  it.each([
    ['an open draft', {}, true],
    ['a submitted draft', { workspace: { ...open, draftStatus: 'submitted' } }, false],
    ['a held workspace', { workspace: { ...open, moderationHold: true } }, false],
    ['an archived workspace', { workspace: { ...open, state: 'archived' } }, false],
    ['an inactive owner', { workspace: { ...open, ownerActive: false } }, false],
    ['a conflict', { conflict: true }, false],
    ['a locked change', { locked: true }, false],
    ['a profile under moderation', { profile: { status: 'hidden' } }, false],
    ['a new workspace', { creating: true, workspace: null }, true],
  ])('%s', (_, change, editable) => {
    expect(pageEditable({ locked: false, conflict: false, profile: active, creating: false, workspace: open, ...change })).toBe(editable);
  });

  it.each([
    ['approved', { revise: false, withdraw: true }],
    ['pending', { revise: false, withdraw: true }],
    ['rejected', { revise: true, withdraw: false }],
    ['revoked', { revise: true, withdraw: false }],
    ['withdrawn', { revise: true, withdraw: false }],
    ['something new', { revise: false, withdraw: false }],
  ])('a %s claim offers %j', (status, offers) => {
    expect(claimOffers(status)).toEqual(offers);
  });

  it.each([
    [{ state: 'draft' }, true, { edit: true, publish: true, unpublish: false, note: '' }],
    [{ state: 'draft' }, false, { edit: true, publish: true, unpublish: false, note: 'Publish the reviewed storefront before publishing updates.' }],
    [{ state: 'published', hasPendingEdit: false }, true, { edit: true, publish: false, unpublish: true, note: '' }],
    [{ state: 'published', hasPendingEdit: true }, true, { edit: true, publish: true, unpublish: true, note: '' }],
    [{ state: 'hidden' }, true, { edit: false, publish: false, unpublish: false, note: 'Hidden for moderation. Editing cannot restore publication.' }],
  ])('update %j on a public storefront %s offers %j', (update, isPublic, offers) => {
    expect(updateOffers(update, isPublic)).toEqual(offers);
  });
});

describe('previewProjects', () => {
  it('shows the featured and listed projects in the order of the choices', () => {
    const projects = [{ id: 'openmw' }, { id: 'shipwright' }, { id: 'zelda64' }, { id: 'unused' }];
    const document = { featured: ['zelda64'], series: [{ projects: ['openmw', 'zelda64', 'gone'] }] };
    expect(previewProjects(projects, document).map((p) => p.id)).toEqual(['openmw', 'zelda64']);
  });
});

describe('reportDecisions', () => {
  const report = { id: 'r1', revision: 2, spaceId: 's1' };
  it.each([
    ['a held storefront', { moderationHold: true, spaceRevision: 9 }, null,
      ['Lift storefront hold', 'moderate-space', { spaceId: 's1', revision: 9, decision: 'restore' }]],
    ['a shown storefront', { moderationHold: false, spaceRevision: 9 }, null,
      ['Hide storefront', 'moderate-space', { spaceId: 's1', revision: 9, decision: 'hide' }]],
    ['a hidden update', { updateState: 'hidden', updateRevision: 4, spaceRevision: 9 }, 'u1',
      ['Restore update', 'moderate-update', { updateId: 'u1', revision: 4, decision: 'restore' }]],
    ['a published update', { updateState: 'published', updateRevision: 4 }, 'u1',
      ['Hide update', 'moderate-update', { updateId: 'u1', revision: 4, decision: 'hide' }]],
  ])('%s', (_, moderation, updateId, [label, action, data]) => {
    const [content, resolve, dismiss] = reportDecisions({ ...report, updateId, moderation });
    expect(content).toEqual({ label, action, data });
    expect(resolve).toEqual({ label: 'Resolve report', action: 'resolve-report', data: { reportId: 'r1', revision: 2, decision: 'resolve' } });
    expect(dismiss.data.decision).toBe('dismiss');
  });
});
