import { describe, expect, test } from 'vitest';
import { countUnreadAlerts, noticeLeadOn, noticeState, noticeTime, startingFilter, visibleNotices } from './notifications.js';

const history = (enabled = {}) => ({
  enabled: { downloads: true, updates: true, achievements: true, ...enabled },
  items: [
    { id: '1', category: 'downloads', readAt: 0 },
    { id: '2', category: 'updates', readAt: 0 },
    { id: '3', category: 'updates', readAt: 5 },
    { id: '4', category: 'achievements', readAt: 0 },
  ],
});
const ids = (list) => list.map((n) => n.id);

describe('unread alerts', () => {
  test('a muted category never counts, and counts again once switched back on', () => {
    expect(countUnreadAlerts({ notifications: history() })).toBe(3);
    expect(countUnreadAlerts({ notifications: history({ achievements: false }) })).toBe(2);
    const muted = history({ downloads: false, updates: false, achievements: false });
    expect(countUnreadAlerts({ notifications: muted })).toBe(0);
    expect(ids(visibleNotices(muted, { filter: 'unread', category: 'all' }))).toEqual([]);
    expect(ids(visibleNotices(muted, { filter: 'all', category: 'all' }))).toEqual(['1', '2', '3', '4']);
    expect(muted.items.map((n) => noticeState(muted, n))).toEqual(Array(4).fill('Alerts off'));
  });

  test('the filters combine', () => {
    const h = history({ downloads: false });
    expect(ids(visibleNotices(h, { filter: 'unread', category: 'all' }))).toEqual(['2', '4']);
    expect(ids(visibleNotices(h, { filter: 'unread', category: 'updates' }))).toEqual(['2']);
    expect(ids(visibleNotices(h, { filter: 'all', category: 'updates' }))).toEqual(['2', '3']);
    expect(h.items.map((n) => noticeState(h, n))).toEqual(['Alerts off', 'Unread', 'Read', 'Unread']);
  });

  test.each([
    [history(), undefined, 'unread'],
    [history({ downloads: false, updates: false, achievements: false }), undefined, 'all'],
    [history(), 'all', 'all'],
    [{ items: [] }, 'unread', 'unread'],
  ])('starting filter %#', (h, initial, filter) => {
    expect(startingFilter({ notifications: h }, initial)).toBe(filter);
  });
});

describe('notice rows', () => {
  test.each([
    ['downloads', false, { label: 'View downloads', to: 'downloads', off: false }],
    ['achievements', true, { label: 'View achievements', to: 'achievements', off: false }],
    ['updates', true, { label: 'View project', to: 'overview', off: false }],
    ['updates', false, { label: 'View project', to: 'overview', off: true }],
  ])('%s notice, game known %s', (category, known, lead) => {
    expect(noticeLeadOn({ category }, known)).toEqual(lead);
  });

  test('time in British style', () => {
    expect(noticeTime(new Date(2026, 10, 3, 14, 5).getTime())).toBe('3 Nov, 14:05');
  });
});
