import { Icon } from './Icon.jsx';

export function Button({ icon, children, secondary = false, className = '', type = 'button', ...rest }) {
  const classes = ['button', secondary ? 'secondary' : '', className].filter(Boolean).join(' ');
  return (
    <button type={type} className={classes} {...rest}>
      {icon ? <Icon name={icon} /> : null}
      <span>{children}</span>
    </button>
  );
}
