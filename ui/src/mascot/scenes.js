// Tev's ten little scenes, in rotation order, with how long each one plays.
export const MASCOT_SCENES = [
  { id: 'wave', label: 'Wave', duration: 1450 },
  { id: 'peek', label: 'Wink & peek', duration: 1600 },
  { id: 'happy', label: 'Happy hop', duration: 1600 },
  { id: 'sleep', label: 'Sleepy', duration: 2600 },
  { id: 'twirl', label: 'Tiny twirl', duration: 1900 },
  { id: 'boop', label: 'Boop!', duration: 1400 },
  { id: 'breeze', label: 'Bandana breeze', duration: 2200 },
  { id: 'shy', label: 'Shy peek', duration: 2200 },
  { id: 'celebrate', label: 'Star cheer', duration: 2200 },
  { id: 'stretch', label: 'Big stretch', duration: 2800 },
];

export const ARRIVAL_KEY = 'dorvo.mascot.arrival.v1';
export const MOTION_KEY = 'dorvo.mascot.motion.v1';
export const MOTION_EVENT = 'dorvo-mascot-motion';
export const PLAY_EVENT = 'dorvo-mascot-play';

export const sceneById = (id) => MASCOT_SCENES.find((scene) => scene.id === id);

/** Rotates through the scenes, one per new key, continuing across page restarts. */
export function createArrivalPicker(storage = () => globalThis.localStorage) {
  let next = 0;
  let read = false;
  let lastKey;
  let lastScene;
  return function pick(key) {
    if (read && key === lastKey) return lastScene;
    if (!read) {
      read = true;
      try {
        const stored = storage()?.getItem(ARRIVAL_KEY);
        if (typeof stored === 'string' && /^\d$/.test(stored)) next = Number(stored);
      } catch {
        next = 0;
      }
    }
    const scene = MASCOT_SCENES[next];
    next = (next + 1) % MASCOT_SCENES.length;
    try {
      storage()?.setItem(ARRIVAL_KEY, String(next));
    } catch {
      // The rotation still works for this page view.
    }
    lastKey = key;
    lastScene = scene;
    return scene;
  };
}
