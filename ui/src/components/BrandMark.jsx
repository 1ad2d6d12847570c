import { useEffect, useRef, useState } from 'react';
import { Mascot } from './Mascot.jsx';
import { useMascotActive } from './useMascotActive.js';
import { useMascotMood } from '../mascot/motion.js';
import { createArrivalPicker } from '../mascot/scenes.js';

const pickArrival = createArrivalPicker();

export function BrandMark({ className = '', animated = true, animationKey = 'page' }) {
  const ref = useRef(null);
  const active = useMascotActive(ref, animated);
  const { mood, take, play } = useMascotMood(active);
  const [arrival, setArrival] = useState(null);
  const played = useRef(null);

  useEffect(() => {
    if (animated) setArrival({ key: animationKey, scene: pickArrival(animationKey) });
  }, [animated, animationKey]);

  useEffect(() => {
    if (active && arrival && played.current !== arrival) {
      played.current = arrival;
      play(arrival.scene.id);
    }
  }, [active, arrival, play]);

  useEffect(() => {
    const holder = ref.current?.closest('a, button');
    if (!holder) return undefined;
    const onFocus = () => play('happy');
    holder.addEventListener('focus', onFocus);
    return () => holder.removeEventListener('focus', onFocus);
  }, [play]);

  return (
    <span
      ref={ref}
      className={['dorvo-brand', className].filter(Boolean).join(' ')}
      data-motion={active ? 'on' : 'off'}
      data-arrival={arrival?.scene.id || ''}
      onPointerEnter={() => play('wave')}
    >
      <Mascot key={take} mood={mood} resting={active} />
      <img
        className="dorvo-brand-wordmark"
        src="./brand/dorvo/logos/svg/dorvo-wordmark-reverse.svg"
        alt="Dorvo"
        width="293"
        height="130"
        decoding="async"
      />
    </span>
  );
}
