// A tool's own form dialog around one confirmed change: typing marks the screen dirty, closing
// forgets the text, and the dialog stays open while the change runs or its request is kept.
import { useConfirmedChange } from '../../confirmed/index.js';

export function useToolForm(hookInputs, onClose) {
  const change = useConfirmedChange(hookInputs);
  const closable = !change.busy && !change.uncertain;
  const typed = (setter) => (event) => {
    setter(event.target.value);
    hookInputs.setDirty(true);
  };
  const close = () => {
    hookInputs.setDirty(false);
    onClose();
  };
  return { change, closable, typed, close };
}
