// Whether Tev may move: the system's reduced-motion wish first, then the user's own choice.
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import { MASCOT_SCENES, MOTION_EVENT, MOTION_KEY, PLAY_EVENT, sceneById } from './scenes.js';

const REDUCED = '(prefers-reduced-motion: reduce)';
let override; // "on", "off" or undefined

export function setMotionOverride(value) {
  override = value;
}

export function prefersReducedMotion() {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return false;
  return window.matchMedia(REDUCED).matches;
}

export function motionAllowed() {
  if (typeof window === 'undefined') return false;
  if (prefersReducedMotion()) return false;
  if (override !== undefined) return override !== 'off';
  try {
    return window.localStorage.getItem(MOTION_KEY) !== 'off';
  } catch {
    return true;
  }
}

function subscribeMotion(notify) {
  const onStorage = (event) => {
    if (event.key === null || event.key === MOTION_KEY) {
      override = undefined;
      notify();
    }
  };
  const media = typeof window.matchMedia === 'function' ? window.matchMedia(REDUCED) : null;
  window.addEventListener(MOTION_EVENT, notify);
  window.addEventListener('storage', onStorage);
  media?.addEventListener?.('change', notify);
  return () => {
    window.removeEventListener(MOTION_EVENT, notify);
    window.removeEventListener('storage', onStorage);
    media?.removeEventListener?.('change', notify);
  };
}

export function useMascotMotion() {
  return useSyncExternalStore(subscribeMotion, motionAllowed, () => false);
}

function subscribeReduced(notify) {
  const media = typeof window.matchMedia === 'function' ? window.matchMedia(REDUCED) : null;
  media?.addEventListener?.('change', notify);
  return () => media?.removeEventListener?.('change', notify);
}

export function useReducedMotion() {
  return useSyncExternalStore(subscribeReduced, prefersReducedMotion, () => false);
}

function subscribeVisibility(notify) {
  document.addEventListener('visibilitychange', notify);
  return () => document.removeEventListener('visibilitychange', notify);
}

export function usePageVisible() {
  return useSyncExternalStore(subscribeVisibility, () => !document.hidden, () => true);
}

export function useMascotMood(enabled) {
  const [mood, setMood] = useState({ mood: 'idle', take: 0 });
  const timer = useRef(0);
  const enabledRef = useRef(enabled);
  useLayoutEffect(() => {
    enabledRef.current = enabled;
  });

  const play = useRef((id) => {
    const scene = sceneById(id);
    if (!enabledRef.current || !scene) return;
    clearTimeout(timer.current);
    setMood((previous) => ({ mood: scene.id, take: previous.take + 1 }));
    timer.current = setTimeout(() => setMood((previous) => ({ ...previous, mood: 'idle' })), scene.duration);
  }).current;

  useEffect(() => {
    if (!enabled) {
      clearTimeout(timer.current);
      setMood((previous) => (previous.mood === 'idle' ? previous : { ...previous, mood: 'idle' }));
    }
  }, [enabled]);

  useEffect(() => {
    const onPlay = (event) => play(event.detail);
    window.addEventListener(PLAY_EVENT, onPlay);
    return () => {
      window.removeEventListener(PLAY_EVENT, onPlay);
      clearTimeout(timer.current);
    };
  }, [play]);

  return { ...mood, play };
}

export { MASCOT_SCENES };
