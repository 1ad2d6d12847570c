// A tool's own form dialog around one confirmed change: typing marks the screen dirty, closing
// forgets the text, and the dialog stays open while the change runs or its request is kept.
import { useConfirmedChange } from '../confirmed/index.js';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';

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

/** The dialog of `form` (from useToolForm): its fields, the change's feedback, Cancel and the submit button. */
export function ToolFormDialog({ title, form, intro = null, submitLabel, busyLabel, onSubmit, children }) {
  const { change, closable, close } = form;
  const submit = (event) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <CommunityDialog title={title} onClose={close} canClose={closable} suspended={change.suspended}>
      <form onSubmit={submit}>
        {intro}
        <fieldset className="creator-dialog-fields" disabled={change.locked} hidden={!change.available}>{children}</fieldset>
        {change.feedback}
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={!closable} onClick={close}>Cancel</button>
          <button type="submit" className="people-button" disabled={change.locked}>{change.busy ? busyLabel : submitLabel}</button>
        </div>
      </form>
    </CommunityDialog>
  );
}

/**
 * The change settings of a workspace tool: a confirmed change clears what `closers` hold open
 * (each a state setter given null), marks the screen clean and reloads the workspace.
 */
export function toolChangeInputs({ request, accountKey, active, setPending, setDirty, onChanged }, ...closers) {
  const onSaved = () => {
    for (const close of closers) close(null);
    setDirty(false);
    onChanged();
  };
  return { request, accountKey, active, onSaved, setPending, setDirty };
}
