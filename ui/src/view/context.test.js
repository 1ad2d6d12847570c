// @vitest-environment happy-dom
// A part of the view read through `from`: a view whose part is the one before runs no pick at all,
// one whose part moved runs it and renders what changed.
import { describe, expect, it } from 'vitest';
import { act, createElement } from 'react';
import { mountElement } from '../shell/mountElement.js';
import { ViewStoreContext, createViewStore, useViewPart } from './context.js';

const partOf = (view) => view.part;

describe('useViewPart with the part it reads', () => {
  it('picks again only when that part is a new one', async () => {
    let picks = 0;
    const shown = [];
    function Reader() {
      const value = useViewPart((view) => {
        picks += 1;
        return view.part.count;
      }, partOf);
      shown.push(value);
      return null;
    }
    const part = { count: 1 };
    const store = createViewStore({ part, other: 0 });
    const { unmount } = await mountElement(createElement(ViewStoreContext.Provider, { value: store }, createElement(Reader)));
    const tell = (view) => act(async () => {
      store.set(view);
      store.notify();
    });
    const before = picks;
    for (let n = 1; n <= 5; n += 1) await tell({ part, other: n });
    expect(picks).toBe(before);
    await tell({ part: { count: 2 }, other: 6 });
    expect(picks).toBeGreaterThan(before);
    expect(shown.at(-1)).toBe(2);
    await unmount();
  });
});
