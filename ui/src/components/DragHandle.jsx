import { Icon } from './Icon.jsx';

/**
 * The grip of a row that can be dragged to a new place. The drag carries `id` as plain text, but
 * the drop targets read the page's own drag state, so text dragged in from elsewhere moves nothing.
 */
export function DragHandle({ id, label, enabled, setDragged, ...rest }) {
  return (
    <span
      className="wishlist-grip"
      role="img"
      aria-label={label}
      aria-disabled={!enabled}
      draggable={enabled}
      onDragStart={(event) => {
        event.dataTransfer.effectAllowed = 'move';
        event.dataTransfer.setData('text/plain', id);
        setDragged(id);
      }}
      onDragEnd={() => setDragged('')}
      {...rest}
    >
      <Icon name="list" />
    </span>
  );
}
