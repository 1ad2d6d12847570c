// @vitest-environment happy-dom
// The shared storefront pieces: their small rules, and what a branding picture may show.
import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { BrandingImage } from './BrandingImage.jsx';
import { accentClass, countText, formatCommunityDate } from './storefrontText.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

describe('storefront texts', () => {
  it.each([
    [formatCommunityDate('2026-11-02T23:30:00Z'), '2 Nov 2026'],
    [formatCommunityDate('not a date'), ''],
    [formatCommunityDate(null), ''],
    [countText(1, 'follower'), '1 follower'],
    [countText(0, 'follower'), '0 followers'],
    [countText(21, 'follower'), '21 followers'],
    [countText(undefined, 'follower'), '0 followers'],
    [accentClass('rose'), 'color-rose'],
    [accentClass('rose x'), 'color-mint'],
    [accentClass(undefined), 'color-mint'],
  ])('%#: %s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('BrandingImage', () => {
  let root;
  let container;
  afterEach(async () => {
    await act(async () => root?.unmount());
    container?.remove();
  });
  async function show(props) {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    await act(async () => root.render(h(BrandingImage, props)));
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    return container;
  }
  const WEBP = 'data:image/webp;base64,UklGRg==';

  it.each([
    ['a WebP picture', WEBP, 'img'],
    ['an SVG picture', 'data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=', 'placeholder'],
    ['a remote address', 'https://example.org/logo.webp', 'placeholder'],
    ['a WebP address with markup after it', `${WEBP}"><script>`, 'placeholder'],
  ])('shows %s as %s', async (_, dataUrl, expected) => {
    const calls = [];
    const request = async (action, data) => {
      calls.push([action, data]);
      return { dataUrl };
    };
    const node = await show({ assetId: 'logo-1', request, title: 'north team', reviewId: 'review-9' });
    expect(calls).toEqual([['media', { id: 'logo-1', reviewId: 'review-9' }]]);
    if (expected === 'img') expect(node.querySelector('img').getAttribute('src')).toBe(dataUrl);
    else expect([node.querySelector('img'), node.textContent]).toEqual([null, 'NO']);
  });

  it('asks for nothing without an asset, and draws a banner as lines', async () => {
    const calls = [];
    const node = await show({ assetId: '', request: async (...args) => calls.push(args), title: '', banner: true });
    expect(calls).toEqual([]);
    expect(node.querySelector('.creator-banner-lines')).not.toBeNull();
  });
});
