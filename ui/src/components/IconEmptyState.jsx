import { Icon } from './Icon.jsx';

/** An empty list with an icon in place of the mascot. */
export function IconEmptyState({ icon, title, children, action }) {
  return (
    <div className="empty journey-empty">
      <Icon name={icon} />
      <h2>{title}</h2>
      <p>{children}</p>
      {action}
    </div>
  );
}
