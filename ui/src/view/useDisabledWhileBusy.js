// A control that starts a command waits while any command runs. The runner's busy mark comes
// and goes with every command, so a shelf of cards that rendered for it would render whole twice
// for one click; the mark reaches these controls through their `disabled` property instead. The
// control takes no `disabled` prop of its own: its other reasons come in as `held`.
import { useContext, useLayoutEffect, useRef } from 'react';
import { ViewStoreContext } from './context.js';

/** A ref for the control; it is disabled while `held` or while a command runs. */
export function useDisabledWhileBusy(held) {
  const store = useContext(ViewStoreContext);
  const control = useRef(null);
  useLayoutEffect(() => {
    const apply = () => {
      const disabled = held || Boolean(store.get().busy);
      if (control.current && control.current.disabled !== disabled) control.current.disabled = disabled;
    };
    apply();
    return store.subscribe(apply);
  }, [store, held]);
  return control;
}
