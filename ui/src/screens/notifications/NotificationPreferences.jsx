// The switch per category that decides which notices count as unread alerts.
import { Icon } from '../../components/Icon.jsx';
import { heldWhileBusy } from '../../components/heldWhileBusy.js';
import { NOTIFICATION_CATEGORIES } from '../../data/notifications.js';

/** `held`: a command runs; the switches wait for it but keep the focus (heldWhileBusy). */
export function NotificationPreferences({ history, disabled, held, onSwitch }) {
  return (
    <section id="notification-preferences" className="notice-preferences" aria-label="Notification preferences">
      <h2>Keep the signal. Quiet the rest.</h2>
      <p>
        Choose which categories contribute to unread alerts. History is retained even when a category is muted.
        These controls do not enable desktop popups.
      </p>
      {NOTIFICATION_CATEGORIES.map((c) => {
        const on = history?.enabled?.[c.key] !== false;
        return (
          <label key={c.key} className="toggle-row">
            <span>
              <strong><Icon name={c.icon} /> {c.label}</strong>
              <small>{on ? 'Included in unread alerts' : 'History only · alerts off'}</small>
            </span>
            <input type="checkbox" role="switch" aria-label={`Unread alerts for ${c.label.toLowerCase()}`} checked={on}
              disabled={disabled} {...heldWhileBusy(held, { onChange: (event) => onSwitch(c.key, event.target.checked) })} />
          </label>
        );
      })}
    </section>
  );
}
