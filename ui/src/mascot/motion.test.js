// @vitest-environment happy-dom
// Tev moves only while the page can be seen: not in a minimised or hidden desktop window.
import { afterEach, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { BrandMark } from '../components/BrandMark.jsx';
import { mountElement } from '../shell/mountElement.js';

let mounted;
afterEach(async () => {
  await mounted.unmount();
});

const windowVisibility = (visible) =>
  act(async () => {
    window.dispatchEvent(new CustomEvent('dorvo:window-visibility', { detail: { visible } }));
  });

it('stops the motion while the host says its window is minimised or hidden', async () => {
  mounted = await mountElement(createElement(BrandMark));
  const brand = mounted.container.querySelector('.dorvo-brand');
  expect(brand.dataset.motion).toBe('on');
  await windowVisibility(false);
  expect(brand.dataset.motion).toBe('off');
  await windowVisibility(true);
  expect(brand.dataset.motion).toBe('on');
});
