// The post text format and the list rules of discussions and messages.
import { describe, expect, it } from 'vitest';
import {
  codePointLength, mergeDirectoryPage, mergePosts, parseForumText, quoteText, splitLinks,
} from './forumText.js';
import { fitsMessageLimit, isSavedMessage, withDelivery } from '../messages/messageRules.js';

describe('parseForumText', () => {
  it.each([
    ['an unclosed fence runs to the end', 'Look:\n```\nline one\nline two',
      [{ kind: 'text', text: 'Look:' }, { kind: 'code', text: 'line one\nline two' }]],
    ['a fence with a language word and trailing space', '```js  \nlet a = 1;\n```\nafter',
      [{ kind: 'code', text: 'let a = 1;' }, { kind: 'text', text: 'after' }]],
    ['a fence followed by two words is text', '```js code\nx',
      [{ kind: 'text', text: '```js code\nx' }]],
    ['">" with and without a space, then an ordinary line', '>word\n> word\nafter',
      [{ kind: 'quote', text: 'word\nword' }, { kind: 'text', text: 'after' }]],
    ['only one space after ">" goes', '>   indented', [{ kind: 'quote', text: '  indented' }]],
    ['">" inside code stays code', '```\n> not a quote\n```', [{ kind: 'code', text: '> not a quote' }]],
    ['empty lines stay in a text block', 'one\n\ntwo', [{ kind: 'text', text: 'one\n\ntwo' }]],
    ['missing text', undefined, [{ kind: 'text', text: '' }]],
  ])('%s', (_, text, blocks) => {
    expect(parseForumText(text)).toEqual(blocks);
  });
});

describe('splitLinks', () => {
  it.each([
    ['trailing "." and "!" are text', 'See https://example.org/a.!',
      [{ text: 'See ' }, { text: 'https://example.org/a', url: 'https://example.org/a' }, { text: '.!' }]],
    ['credentials keep the run as text', 'https://user:pass@example.org/x', [{ text: 'https://user:pass@example.org/x' }]],
    ['a user name alone keeps it as text', 'https://user@example.org', [{ text: 'https://user@example.org' }]],
    ['http stays text', 'go http://example.org now', [{ text: 'go http://example.org now' }]],
    ['a run ends at < > " { }', 'https://a.example/x<b>"c"{d}',
      [{ text: 'https://a.example/x', url: 'https://a.example/x' }, { text: '<b>"c"{d}' }]],
    ['javascript: is text', 'javascript:alert(1)', [{ text: 'javascript:alert(1)' }]],
    ['an upper-case scheme links', 'HTTPS://Example.org/Path',
      [{ text: 'HTTPS://Example.org/Path', url: 'https://example.org/Path' }]],
    ['two links with text between', 'https://a.example, https://b.example;',
      [{ text: 'https://a.example', url: 'https://a.example/' }, { text: ', ' },
        { text: 'https://b.example', url: 'https://b.example/' }, { text: ';' }]],
    ['a bare scheme is text', 'https://...', [{ text: 'https://...' }]],
  ])('%s', (_, text, runs) => {
    expect(splitLinks(text)).toEqual(runs);
  });
});

describe('mergePosts', () => {
  it('lets incoming replies win and orders by time, then id', () => {
    const current = [
      { id: 'b', createdAt: '2026-01-02T00:00:00Z', body: 'old b' },
      { id: 'c', createdAt: '2026-01-03T00:00:00Z' },
    ];
    const incoming = [
      { id: 'b', createdAt: '2026-01-02T00:00:00Z', body: 'new b' },
      { id: 'a', createdAt: '2026-01-02T00:00:00Z' },
      { id: 'z', createdAt: '2026-01-01T00:00:00Z' },
    ];
    expect(mergePosts(current, incoming)).toEqual([
      { id: 'z', createdAt: '2026-01-01T00:00:00Z' },
      { id: 'a', createdAt: '2026-01-02T00:00:00Z' },
      { id: 'b', createdAt: '2026-01-02T00:00:00Z', body: 'new b' },
      { id: 'c', createdAt: '2026-01-03T00:00:00Z' },
    ]);
    expect(mergePosts(undefined, null)).toEqual([]);
  });
});

describe('directory paging', () => {
  it('keeps earlier rows and moves a row that comes again to its new place', () => {
    const rows = (...ids) => ids.map((id) => ({ id, v: ids.join('') }));
    const merged = mergeDirectoryPage(rows('a', 'b', 'c'), rows('b', 'd'));
    expect(merged.map((row) => row.id)).toEqual(['a', 'c', 'b', 'd']);
    expect(merged[2].v).toBe('bd');
    expect(mergeDirectoryPage(rows('a'), undefined).map((row) => row.id)).toEqual(['a']);
  });
});

describe('quoting a post', () => {
  it('quotes every line and marks a cut at 1,200 characters', () => {
    const body = `first\n${'x'.repeat(1494)}`;
    const text = quoteText({ author: { displayName: 'Ann' }, body });
    expect(text).toBe(`\n> Ann wrote:\n> first\n> ${'x'.repeat(1194)}\n> [excerpt]\n\n`);
  });
  it('quotes a short post whole', () => {
    expect(quoteText({ author: { displayName: 'Bo' }, body: 'a\nb' })).toBe('\n> Bo wrote:\n> a\n> b\n\n');
  });
});

describe('counting characters', () => {
  it('counts 20 emoji as 20 and refuses the 4,001st code point', () => {
    expect(codePointLength('🎮'.repeat(20))).toBe(20);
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
