// @vitest-environment happy-dom
// Tev moves only while the page can be seen: not in a minimised or hidden desktop window.
import { afterEach, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { BrandMark } from '../components/BrandMark.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
afterEach(async () => {
  await act(async () => root.unmount());
});

const windowVisibility = (visible) =>
  act(async () => {
    window.dispatchEvent(new CustomEvent('dorvo:window-visibility', { detail: { visible } }));
  });

it('stops the motion while the host says its window is minimised or hidden', async () => {
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(createElement(BrandMark)));
  const brand = container.querySelector('.dorvo-brand');
  expect(brand.dataset.motion).toBe('on');
  await windowVisibility(false);
  expect(brand.dataset.motion).toBe('off');
  await windowVisibility(true);
  expect(brand.dataset.motion).toBe('on');
});
