// @vitest-environment happy-dom
// The curators' review queue: which decisions each record offers at which revisions, and one
// held recommendation restored through the confirmed change, rendered with a fake service.
import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { click, type } from '../../shell/mountInShell.js';
import { hashCuratorChange } from '../rules/canonicalJson.js';
import { CuratorReviewQueue } from './CuratorReviewQueue.jsx';
import { curatorDecisions } from './curatorReview.js';

const ID = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

describe('curatorDecisions', () => {
  const context = { spaceRevision: 7, pageRevision: 3, pageHold: false, recommendationRevision: 5, recommendationHold: true };
  const summary = (decisions) => decisions.map(({ label, action, data, disabled }) => [label, action, data, Boolean(disabled)]);
  it.each([
    ['a page without its owner’s consent', 'pages', { id: ID(1), revision: 2, currentOwnerConsent: false }, [
      ['Approve page', 'review-page', { reviewId: ID(1), revision: 2, decision: 'approve' }, true],
      ['Reject page', 'review-page', { reviewId: ID(1), revision: 2, decision: 'reject' }, false]]],
    ['a recommendation', 'recommendations', { id: ID(2), revision: 4 }, [
      ['Approve recommendation', 'review-recommendation', { reviewId: ID(2), revision: 4, decision: 'approve' }, false],
      ['Reject recommendation', 'review-recommendation', { reviewId: ID(2), revision: 4, decision: 'reject' }, false]]],
    ['a held recommendation', 'hidden', { id: ID(3), revision: 1, recommendationId: ID(9), context }, [
      ['Restore selected content', 'moderate-recommendation', { recommendationId: ID(9), revision: 5, decision: 'restore' }, false]]],
    ['a report of a public guide', 'reports', { id: ID(4), revision: 6, spaceId: ID(8), recommendationId: null, context }, [
      ['Hide selected content', 'moderate-page', { spaceId: ID(8), spaceRevision: 7, revision: 3, decision: 'hide' }, false],
      ['Resolve report', 'resolve-report', { reportId: ID(4), revision: 6, decision: 'resolve' }, false],
      ['Dismiss report', 'resolve-report', { reportId: ID(4), revision: 6, decision: 'dismiss' }, false]]],
  ])('%s', (_, view, item, expected) => {
    expect(summary(curatorDecisions(view, item))).toEqual(expected);
  });
});

describe('CuratorReviewQueue', () => {
  let root;
  let container;
  afterEach(async () => {
    await act(async () => root?.unmount());
    container?.remove();
  });
  const settle = async () => {
    for (let i = 0; i < 20; i += 1) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  };
  const button = (name) => [...document.querySelectorAll('button')].find((b) => b.textContent === name);

  it('restores a held recommendation at its recorded revision, confirmed by the receipt', async () => {
    const held = {
      id: ID(3), revision: 1, spaceId: ID(8), recommendationId: ID(9), project: { id: 'openmw', title: 'OpenMW' },
      snapshot: { recommendation: { document: { body: 'Runs the <b>original</b> data beautifully.' } }, curator: { title: 'Night Shelf' } },
      context: { spaceRevision: 7, pageRevision: 3, pageHold: false, recommendationRevision: 5, recommendationHold: true },
    };
    const sent = [];
    const request = async (action, data) => {
      sent.push([action, data]);
      if (action === 'moderation') {
        return { accountKey: 'account-a', items: data.view === 'hidden' ? [held] : [], nextCursor: null };
      }
      return { action, requestHash: await hashCuratorChange(action, data) };
    };
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    await act(async () => root.render(h(CuratorReviewQueue, { request, accountKey: 'account-a', active: true, epoch: 0 })));
    await settle();
    expect(container.textContent).toContain('No pending pages.');
    await click(button('Held content'));
    await settle();
    expect(container.textContent).toContain('HELD APPROVED CONTENT');
    expect(container.querySelector('.creator-records b')).toBeNull();
    await click(button('Restore selected content'));
    const dialog = document.querySelector('dialog');
    expect(dialog.textContent).toContain('Restore the approved content?');
    await click(dialog.querySelector('input[type="checkbox"]'));
    await type(dialog.querySelector('textarea'), 'The report was about an older revision.');
    await click(button('Record reviewed decision'));
    await settle();
    const [, payload] = sent.find(([action]) => action === 'moderate-recommendation');
    expect({ ...payload, requestKey: undefined }).toEqual({
      recommendationId: ID(9), revision: 5, decision: 'restore', note: 'The report was about an older revision.',
      accountKey: 'account-a', requestKey: undefined,
    });
    // Saved: the dialog closes and the queue reloads.
    expect(document.querySelector('dialog')).toBeNull();
    expect(sent.at(-1)).toEqual(['moderation', { view: 'hidden' }]);
  });
});
