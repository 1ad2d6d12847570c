import { MascotCompanion } from './MascotCompanion.jsx';

export function EmptyState({ title, children, action }) {
  return (
    <div className="empty">
      <MascotCompanion />
      <h2>{title}</h2>
      <p>{children}</p>
      {action || null}
    </div>
  );
}
