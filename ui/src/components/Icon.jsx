import { ICON_PATHS } from './icons.js';

export function Icon({ name, ...rest }) {
  const d = Object.hasOwn(ICON_PATHS, name) ? ICON_PATHS[name] : ICON_PATHS.compass;
  return (
    <svg
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.65"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      {...rest}
    >
      <path d={d} />
    </svg>
  );
}
