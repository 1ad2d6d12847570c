// A ref that holds the value of the last committed render, for effects, timers and handlers that
// must call the newest callback or read the newest value without being made again. It is written
// after the render is on the page, never during it.
import { useLayoutEffect, useRef } from 'react';

export function useLatest(value) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
