import { Mascot } from './Mascot.jsx';
import { useMascotMotion, usePageVisible } from '../mascot/motion.js';

export function MascotCompanion() {
  const motion = useMascotMotion();
  const visible = usePageVisible();
  return (
    <span className="dorvo-brand dorvo-companion" aria-hidden="true" data-motion={motion && visible ? 'on' : 'off'}>
      <Mascot mood="idle" />
    </span>
  );
}
