import { Icon } from '../components/Icon.jsx';
import { useActions, useViewPart } from '../view/context.js';

export function PreviewBanner() {
  return (
    <div className="preview-banner">
      <Icon name="shield" />
      <span>Desktop interface preview. Try shelves, wishlist and notes here; installing and launching need the Windows app.</span>
    </div>
  );
}

export function Banners() {
  const { error, notice, warning } = useViewPart((app) => ({ error: app.error, notice: app.notice, warning: app.state.warning }));
  const { setError, setNotice } = useActions();
  if (!error && !notice && !warning) return null;
  // The messages stay in view while the screen scrolls, so a result shows where the user is
  // looking, also after pressing a control at the foot of a long screen.
  return (
    <div className="message-region">
      {error ? (
        <div className="feedback error" role="alert">
          <Icon name="shield" />
          <span>{error}</span>
          <button type="button" className="icon-button" aria-label="Dismiss error" onClick={() => setError('')}>
            <Icon name="close" />
          </button>
        </div>
      ) : null}
      {notice ? (
        <div className="feedback" role="status">
          <Icon name="check" />
          <span>{notice}</span>
          <button type="button" className="icon-button" aria-label="Dismiss notification" onClick={() => setNotice('')}>
            <Icon name="close" />
          </button>
        </div>
      ) : null}
      {warning ? <p className="feedback error core-warning" role="alert">{warning}</p> : null}
    </div>
  );
}
