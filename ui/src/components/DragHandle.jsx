import { Icon } from './Icon.jsx';
import { heldWhileBusy } from './heldWhileBusy.js';

/**
 * The grip of a row that can be dragged to a new place. The drag carries `id` as plain text, but
 * the drop targets read the page's own drag state, so text dragged in from elsewhere moves nothing.
 * A grip that is not `enabled` starts no drag; one that is dragged still ends its drag.
 */
export function DragHandle({ id, label, enabled, setDragged, ...rest }) {
  const start = (event) => {
    event.dataTransfer.effectAllowed = 'move';
    event.dataTransfer.setData('text/plain', id);
    setDragged(id);
  };
  return (
    <span
      className="wishlist-grip"
      role="img"
      aria-label={label}
      draggable={enabled}
      {...heldWhileBusy(!enabled, { onDragStart: start })}
      onDragEnd={() => setDragged('')}
      {...rest}
    >
      <Icon name="list" />
    </span>
  );
}
