import { useMascotMotion, useReducedMotion, setMotionOverride } from '../mascot/motion.js';
import { MOTION_EVENT, MOTION_KEY } from '../mascot/scenes.js';

export function MotionToggle() {
  const allowed = useMascotMotion();
  const reduced = useReducedMotion();
  const text = reduced
    ? 'Mascot motion follows your reduced-motion setting'
    : allowed
      ? 'Pause mascot animations'
      : 'Enable mascot animations';
  const toggle = () => {
    if (reduced) return;
    const value = allowed ? 'off' : 'on';
    setMotionOverride(value);
    try {
      window.localStorage.setItem(MOTION_KEY, value);
    } catch {
      // The in-page choice still applies.
    }
    window.dispatchEvent(new Event(MOTION_EVENT));
  };
  return (
    <button type="button" className="dorvo-motion-control" aria-pressed={allowed} disabled={reduced} onClick={toggle}>
      {text}
    </button>
  );
}
