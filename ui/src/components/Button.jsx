import { Icon } from './Icon.jsx';
import { heldWhileBusy } from './heldWhileBusy.js';

/** `held`: a command runs that the button waits for; it keeps the focus meanwhile (heldWhileBusy). */
export function Button({ icon, children, secondary = false, className = '', type = 'button', held = false, onClick, ...rest }) {
  const classes = ['button', secondary ? 'secondary' : '', className].filter(Boolean).join(' ');
  return (
    <button type={type} className={classes} {...rest} {...heldWhileBusy(held, { onClick })}>
      {icon ? <Icon name={icon} /> : null}
      <span>{children}</span>
    </button>
  );
}
