// The community pages' modal dialog. Escape never closes it by itself: it asks `onClose`, and
// only while the dialog may close. `suspended` hides it for a while (another dialog is on top,
// or the account is checked again) without losing what is typed in it, nor where the person
// was: shown again, it gives the focus back to the control that had it.
import { useEffect, useId, useRef } from 'react';
import { useLatest } from '../../view/useLatest.js';

// A field first, else a button of the body, else the close button.
const FIRST_FOCUS = ['input, textarea, select', '.people-dialog-head ~ * button, .people-dialog-head ~ button', 'button'];

export function CommunityDialog({ title, children, onClose, canClose = true, suspended = false, className = '' }) {
  const ref = useRef(null);
  const titleId = useId();
  const latest = useLatest({ onClose, canClose });
  // The control inside that last had the focus.
  const lastFocus = useRef(null);

  useEffect(() => {
    const dialog = ref.current;
    const opener = document.activeElement;
    if (!dialog) return undefined;
    if (suspended) {
      if (dialog.open) dialog.close();
      return undefined;
    }
    if (!dialog.open) {
      try {
        dialog.showModal();
      } catch {
        dialog.setAttribute('open', '');
      }
    }
    const enabled = (selector) => [...dialog.querySelectorAll(selector)].find((node) => !node.disabled);
    const back = lastFocus.current;
    const resumed = back instanceof HTMLElement && dialog.contains(back) && !back.disabled ? back : null;
    (resumed || FIRST_FOCUS.map(enabled).find(Boolean) || dialog).focus();
    return () => {
      if (dialog.open) dialog.close();
      if (opener instanceof HTMLElement && document.contains(opener)) opener.focus({ preventScroll: true });
    };
  }, [suspended]);

  useEffect(() => {
    const dialog = ref.current;
    const onFocus = (event) => {
      if (event.target !== dialog) lastFocus.current = event.target;
    };
    dialog?.addEventListener('focusin', onFocus);
    return () => dialog?.removeEventListener('focusin', onFocus);
  }, []);

  useEffect(() => {
    const dialog = ref.current;
    const onCancel = (event) => {
      event.preventDefault();
      if (latest.current.canClose) latest.current.onClose?.();
    };
    dialog?.addEventListener('cancel', onCancel);
    return () => dialog?.removeEventListener('cancel', onCancel);
  }, []);

  return (
    <dialog ref={ref} className={`people-dialog ${className}`.trim()} aria-labelledby={titleId} tabIndex={-1}>
      <div className="people-dialog-head">
        <h2 id={titleId}>{title}</h2>
        <button type="button" className="people-icon" aria-label="Close dialog" disabled={!canClose}
          onClick={() => canClose && onClose?.()}>
          ×
        </button>
      </div>
      {children}
    </dialog>
  );
}
