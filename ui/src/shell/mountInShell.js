// For the Vitest files that render page components (in a happy-dom document): mounts them inside
// the shell's machinery, with React's act environment on, and unmounts them again.
import { act, createElement } from 'react';
import { ShellProvider } from './ShellProvider.jsx';
import { mountElement } from './mountElement.js';
import { useViewPart } from '../view/context.js';

const wholeView = (view) => view;

/**
 * The whole view, read as the page's parts read theirs: for a test that follows every view the
 * shell makes, since each one holds functions made anew and so differs from the one before.
 */
export const useWholeView = () => useViewPart(wholeView);

export async function mountInShell(...components) {
  const { unmount } = await mountElement(
    createElement(ShellProvider, null, ...components.map((component) => createElement(component))),
  );
  return unmount;
}

/** A click inside React's act. */
export async function click(node) {
  await act(async () => node.click());
}

/** Types `text` into a field the way a user's input event reaches React. */
export async function type(field, text) {
  const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set;
  await act(async () => {
    setValue.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
