// The text format of posts and messages: blocks, links and length.
import { describe, expect, it } from 'vitest';
import { codePointLength, parseTextBlocks, splitLinks } from './textFormat.js';

describe('parseTextBlocks', () => {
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
    expect(parseTextBlocks(text)).toEqual(blocks);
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

describe('counting characters', () => {
  it('counts an emoji as one', () => {
    expect(codePointLength('🎮'.repeat(20))).toBe(20);
    expect(codePointLength('a🎮')).toBe(2);
    expect(codePointLength(undefined)).toBe(0);
  });
});
