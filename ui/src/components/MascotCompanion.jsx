import { useRef } from 'react';
import { Mascot } from './Mascot.jsx';
import { useMascotActive } from './useMascotActive.js';

export function MascotCompanion() {
  const ref = useRef(null);
  const active = useMascotActive(ref);
  return (
    <span ref={ref} className="dorvo-brand dorvo-companion" aria-hidden="true" data-motion={active ? 'on' : 'off'}>
      <Mascot mood="idle" resting={active} />
    </span>
  );
}
