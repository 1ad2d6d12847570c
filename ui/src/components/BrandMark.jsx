import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Mascot } from './Mascot.jsx';
import { useMascotMood, useMascotMotion, usePageVisible } from '../mascot/motion.js';
import { createArrivalPicker } from '../mascot/scenes.js';
import { onWindowVisibility, windowShown } from '../host/window.js';

const pickArrival = createArrivalPicker();

function useInView(ref) {
  const [inView, setInView] = useState(true);
  useEffect(() => {
    if (typeof IntersectionObserver === 'undefined' || !ref.current) return undefined;
    const observer = new IntersectionObserver((items) => setInView(items.some((item) => item.isIntersecting)));
    observer.observe(ref.current);
    return () => observer.disconnect();
  }, [ref]);
  return inView;
}

export function BrandMark({ className = '', animated = true, animationKey = 'page' }) {
  const ref = useRef(null);
  const motion = useMascotMotion();
  // Visible: the document is, and the desktop window is neither minimised nor hidden.
  const pageVisible = usePageVisible();
  const windowVisible = useSyncExternalStore(onWindowVisibility, windowShown, () => true);
  const visible = pageVisible && windowVisible;
  const inView = useInView(ref);
  const active = Boolean(motion && animated && inView && visible);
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
      <Mascot key={take} mood={mood} />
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
