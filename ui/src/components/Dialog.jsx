import { useEffect, useRef } from 'react';
import { Icon } from './Icon.jsx';
import { useViewPart } from '../view/context.js';
import { useLatest } from '../view/useLatest.js';

const FOCUS_FIRST = 'input:not([type="checkbox"])';

export function Dialog({ title, children, onClose, footer }) {
  const ref = useRef(null);
  const closeRef = useLatest(onClose);
  const error = useViewPart((view) => view.error || '');

  useEffect(() => {
    const dialog = ref.current;
    const opener = document.activeElement;
    if (dialog && !dialog.open) {
      try {
        dialog.showModal();
      } catch {
        dialog.setAttribute('open', '');
      }
    }
    const first = dialog?.querySelector(FOCUS_FIRST) || dialog?.querySelector('button');
    first?.focus();
    const onCancel = (event) => {
      event.preventDefault();
      closeRef.current?.();
    };
    const onClick = (event) => {
      if (event.target === dialog) closeRef.current?.();
    };
    dialog?.addEventListener('cancel', onCancel);
    dialog?.addEventListener('click', onClick);
    return () => {
      dialog?.removeEventListener('cancel', onCancel);
      dialog?.removeEventListener('click', onClick);
      if (dialog?.open) dialog.close();
      if (opener && opener instanceof HTMLElement && document.contains(opener)) opener.focus({ preventScroll: true });
    };
  }, []);

  return (
    <dialog ref={ref} className="dialog" aria-labelledby="dialog-title">
      <div className="dialog-head">
        <h2 id="dialog-title">{title}</h2>
        <button type="button" className="icon-button" aria-label="Close dialog" onClick={() => onClose?.()}>
          <Icon name="close" />
        </button>
      </div>
      <div className="dialog-body">
        {error ? <p className="feedback error" role="alert">{error}</p> : null}
        {children}
      </div>
      {footer ? <div className="dialog-footer">{footer}</div> : null}
    </dialog>
  );
}
