// The rules of private messages: the body limit, the saved message of a send and delivery.
import { describe, expect, it } from 'vitest';
import { fitsMessageLimit, isSavedMessage, withDelivery } from './messageRules.js';

describe('the body limit', () => {
  it('admits 4,000 emoji and refuses the 4,001st code point', () => {
    expect(fitsMessageLimit('🎮'.repeat(4000))).toBe(true);
    expect(fitsMessageLimit('a'.repeat(4001))).toBe(false);
  });
});

describe('isSavedMessage', () => {
  const request = { conversationId: 'c1', body: '  Hello there \n', projectId: '' };
  const saved = { id: 'm1', conversationId: 'c1', body: 'Hello there' };
  it.each([
    ['the trimmed body, no project on either side', saved, request, true],
    ['a body unlike the trimmed one', { ...saved, body: '  Hello there \n' }, request, false],
    ['another project', { ...saved, projectId: 'p2' }, { ...request, projectId: 'p1' }, false],
    ['the same project', { ...saved, projectId: 'p1' }, { ...request, projectId: 'p1' }, true],
    ['another conversation', { ...saved, conversationId: 'c2' }, request, false],
    ['no id', { ...saved, id: '' }, request, false],
    ['a new conversation for the named recipient', { ...saved, conversationId: 'c9', recipientId: 'r1' },
      { recipientId: 'r1', body: 'Hello there' }, true],
    ['a new conversation for someone else', { ...saved, conversationId: 'c9', recipientId: 'r2' },
      { recipientId: 'r1', body: 'Hello there' }, false],
    ['no reply', null, request, false],
  ])('%s', (_, reply, sent, expected) => {
    expect(isSavedMessage(reply, sent)).toBe(expected);
  });
});

describe('delivery of own messages', () => {
  it('reads read, delivered or sent from what the other side acknowledged', () => {
    const items = [
      { id: 'a', seq: 1, isSelf: true, delivery: 'sent' },
      { id: 'b', seq: 2, isSelf: true, delivery: 'sent' },
      { id: 'c', seq: 3, isSelf: false },
      { id: 'd', seq: 4, isSelf: true, delivery: 'read' },
    ];
    const result = withDelivery(items, { peerReadThrough: 1, peerDeliveredThrough: 3 });
    expect(result.map((message) => message.delivery)).toEqual(['read', 'delivered', undefined, 'sent']);
    expect(result[2]).toBe(items[2]);
  });
});
