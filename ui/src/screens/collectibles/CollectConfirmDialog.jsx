import { useEffect, useRef } from 'react';
import { useLatest } from '../../view/useLatest.js';

/**
 * The collectibles page's own confirmation: a modal that keeps its error inside and cannot be
 * dismissed while its action runs. Focus starts on the first button and returns to the element
 * that had it.
 */
export function CollectConfirmDialog({ confirmation, error, working, onCancel, onConfirm }) {
  const ref = useRef(null);
  const state = useLatest({ working, onCancel });

  useEffect(() => {
    const dialog = ref.current;
    const opener = document.activeElement;
    if (!dialog.open) dialog.showModal();
    dialog.querySelector('button')?.focus();
    const onEscape = (event) => {
      event.preventDefault();
      if (!state.current.working) state.current.onCancel();
    };
    dialog.addEventListener('cancel', onEscape);
    return () => {
      dialog.removeEventListener('cancel', onEscape);
      if (dialog.open) dialog.close();
      if (opener instanceof HTMLElement && document.contains(opener)) opener.focus({ preventScroll: true });
    };
  }, []);

  return (
    <dialog ref={ref} className="collection-confirm" aria-labelledby="collection-confirm-title">
      <h2 id="collection-confirm-title">{confirmation.title}</h2>
      <p>{confirmation.text}</p>
      {error ? <p className="collect-error" role="alert">{error}</p> : null}
      <div className="collect-actions">
        <button type="button" className="collect-button secondary" disabled={working} onClick={onCancel}>
          Keep browsing
        </button>
        <button type="button" className="collect-button" disabled={working} onClick={onConfirm}>
          {working ? 'Working…' : 'Confirm'}
        </button>
      </div>
    </dialog>
  );
}
