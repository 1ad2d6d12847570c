// The curators' review queue without drawing it: its four views, the decisions each record
// offers with the revisions they are sent at, and the dialog title of each decision.
export const CURATOR_REVIEW_VIEWS = [
  ['pages', 'Pages'], ['recommendations', 'Recommendations'], ['reports', 'Reports'], ['hidden', 'Held content'],
];

export const CURATOR_DECISION_TITLES = {
  approve: 'Approve this selected revision?',
  reject: 'Reject this selected revision?',
  hide: 'Hide this selected public content?',
  restore: 'Restore the approved content?',
  resolve: 'Record this report decision?',
  dismiss: 'Record this report decision?',
};

const review = (action, item, labels) => [
  { label: labels[0], action, data: { reviewId: item.id, revision: item.revision, decision: 'approve' } },
  { label: labels[1], action, data: { reviewId: item.id, revision: item.revision, decision: 'reject' } },
];

/** Whether a reported or held record's public content is under a hold now. */
export function curatorContentHeld(item) {
  const context = item?.context || {};
  return Boolean(item?.recommendationId ? context.recommendationHold : context.pageHold);
}

/**
 * The decisions of a record in `view`. A page whose owner no longer matches its publication
 * consent cannot be approved; held content is restored, public content hidden, at the revisions
 * the record carries, and a report is then resolved or dismissed.
 */
export function curatorDecisions(view, item) {
  if (view === 'pages') {
    const [approve, reject] = review('review-page', item, ['Approve page', 'Reject page']);
    return [{ ...approve, disabled: !item?.currentOwnerConsent }, reject];
  }
  if (view === 'recommendations') return review('review-recommendation', item, ['Approve recommendation', 'Reject recommendation']);
  const context = item?.context || {};
  const decision = curatorContentHeld(item) ? 'restore' : 'hide';
  const content = {
    label: decision === 'restore' ? 'Restore selected content' : 'Hide selected content',
    ...(item?.recommendationId
      ? { action: 'moderate-recommendation', data: { recommendationId: item.recommendationId, revision: context.recommendationRevision, decision } }
      : { action: 'moderate-page',
        data: { spaceId: item?.spaceId, spaceRevision: context.spaceRevision, revision: context.pageRevision, decision } }),
  };
  if (view !== 'reports') return [content];
  const own = { reportId: item.id, revision: item.revision };
  return [
    content,
    { label: 'Resolve report', action: 'resolve-report', data: { ...own, decision: 'resolve' } },
    { label: 'Dismiss report', action: 'resolve-report', data: { ...own, decision: 'dismiss' } },
  ];
}
