// For the Vitest files that render page components (in a happy-dom document): one element in a
// container of its own, with React's act environment on.
import { act } from 'react';
import { createRoot } from 'react-dom/client';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

/** Mounts one element in a container of its own; `unmount` takes both away again. */
export async function mountElement(element) {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => {
    root.render(element);
  });
  const unmount = async () => {
    await act(async () => root.unmount());
    container.remove();
  };
  return { container, unmount };
}
