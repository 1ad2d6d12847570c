// @vitest-environment happy-dom
// Post bodies reach the page only as text nodes; links open through the core's opener.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { FormattedText } from './FormattedText.jsx';

const host = vi.hoisted(() => ({ calls: [] }));
vi.mock('../../host/bridge.js', () => ({
  invoke: (command, args) => {
    host.calls.push([command, args]);
    return Promise.resolve(null);
  },
  failureText: (failure) => String(failure),
}));

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
let root;
let container;
async function render(text) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(h(FormattedText, { text })));
  return container.querySelector('.forum-body');
}
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
  host.calls = [];
});

describe('FormattedText', () => {
  it('shows markup, script addresses and http links as text', async () => {
    const body = await render('<img src=x onerror=alert(1)> javascript:alert(1) http://example.org <b>bold</b>');
    expect(body.querySelector('img, b, a')).toBeNull();
    expect(body.textContent).toBe('<img src=x onerror=alert(1)> javascript:alert(1) http://example.org <b>bold</b>');
  });

  it('renders code, quotations and paragraphs, linking https outside code only', async () => {
    const body = await render('> Ann wrote:\n> see https://example.org/fix.\n```\nhttps://example.org/log\n```\nThanks!');
    expect([...body.children].map((node) => node.tagName)).toEqual(['BLOCKQUOTE', 'PRE', 'P']);
    expect(body.querySelector('pre').textContent).toBe('https://example.org/log');
    const links = body.querySelectorAll('a');
    expect(links).toHaveLength(1);
    expect(links[0].getAttribute('href')).toBe('https://example.org/fix');
    expect(links[0].getAttribute('rel')).toBe('nofollow noopener noreferrer');
    expect(body.querySelector('blockquote').textContent).toBe('Ann wrote:\nsee https://example.org/fix.');
  });

  it('hands a clicked link to the opener and keeps the page where it is', async () => {
    const body = await render('https://example.org/a');
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    await act(async () => body.querySelector('a').dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    expect(host.calls).toEqual([['plugin:opener|open_url', { url: 'https://example.org/a' }]]);
  });
});
