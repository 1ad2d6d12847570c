// Tev's resting motion: the float (5 s), the shadow's breath (5 s) and the blink. Each part
// holds a pose until its next stop, as a step-end keyframe would. They are not CSS animations:
// while one runs, WebKit resolves and draws a frame at every display refresh even when its
// keyframes hold, which a window drawn without a GPU pays for all the time. Here one clock for
// every mascot on the page sets each part's style at its stops only and sleeps in between, so all
// mascots move in the same frames and nothing wakes while they hold still.
// What a rest costs is the number of window updates: each one, however small, takes about a dozen
// wakeups of the window's processes when drawn without a GPU (the picture goes to the window's
// process and the answer comes back), so the poses are few and share their frames:
// - the float and the breath take the pose nearest their ease-in-out curve, rest or top, so they
//   move where the curve passes halfway, a quarter and three quarters into the period (at the
//   sidebar's size the whole travel is about a pixel, and halfway steps are not seen);
// - the blink shuts with every third move of the float, every 7.5 s, and opens a seventh of a
//   second later, so only its opening is a window update of its own.
// That is 8 updates in 15 s. Mood animations (brand.css) still win over these poses while they
// play; reduced motion's `transform: none !important` wins over them always.
import { useEffect } from 'react';

const float = (y, turn) => ({ transform: `translateY(${y}px) rotate(${turn}deg)` });
const breath = (opacity, width) => ({ opacity: String(opacity), transform: `scaleX(${width})` });
const lid = (height) => ({ transform: `scaleY(${height})` });

const FLOAT_PERIOD = 5000;
const FLOAT_UP = FLOAT_PERIOD / 4;
const FLOAT_DOWN = (FLOAT_PERIOD * 3) / 4;
const BLINK_SHUT = FLOAT_UP; // the float's first move of a period, every third move
const BLINK_OPEN = BLINK_SHUT + 142;

/** Each part's stops: [milliseconds into the period, the pose held from there to the next stop]. */
export const REST_TRACKS = [
  {
    part: '.tev-sprite',
    period: FLOAT_PERIOD,
    stops: [
      [0, float(0, -1)],
      [FLOAT_UP, float(-3, 1)],
      [FLOAT_DOWN, float(0, -1)],
    ],
  },
  {
    part: '.tev-shadow',
    period: FLOAT_PERIOD,
    stops: [
      [0, breath(0.16, 1)],
      [FLOAT_UP, breath(0.1, 0.85)],
      [FLOAT_DOWN, breath(0.16, 1)],
    ],
  },
  {
    part: '.tev-eye',
    period: (FLOAT_PERIOD * 3) / 2,
    stops: [
      [0, lid(1)],
      [BLINK_SHUT, lid(0.08)],
      [BLINK_OPEN, lid(1)],
    ],
  },
];

/** The index of the stop of `track` in force `ms` after the clock's origin. */
export function stopAt(track, ms) {
  const into = ((ms % track.period) + track.period) % track.period;
  let index = 0;
  while (index + 1 < track.stops.length && track.stops[index + 1][0] <= into) index += 1;
  return index;
}

const samePose = (a, b) => {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
};

// The times into its period at which each track's pose changes: a stop that shows the pose
// before it (the period's start repeating its end) changes nothing and wakes nobody.
const changesOf = new WeakMap();
function changes(track) {
  let times = changesOf.get(track);
  if (!times) {
    times = track.stops
      .filter(([, pose], index, stops) => !samePose(pose, stops[(index + stops.length - 1) % stops.length][1]))
      .map(([at]) => at);
    changesOf.set(track, times);
  }
  return times;
}

/** Milliseconds from `ms` to the next change of pose of any track. */
export function untilNextStop(tracks, ms) {
  let soonest = Infinity;
  for (const track of tracks) {
    const times = changes(track);
    if (times.length === 0) continue;
    const into = ((ms % track.period) + track.period) % track.period;
    let next = track.period + times[0];
    for (const at of times) {
      if (at > into) {
        next = at;
        break;
      }
    }
    soonest = Math.min(soonest, next - into);
  }
  return soonest;
}

/**
 * One clock for the mascots that rest: `hold(svg)` poses the parts of an inline mascot and moves
 * them at every change of pose until the function it returns lets go, which puts the parts back
 * as drawn. The clock's origin is the page's, so mascots held at different times move in step.
 * A tick allocates nothing: each stop's style is written out once, and the engine then has no
 * garbage of ours to collect between the polls.
 */
export function createRestClock({ tracks = REST_TRACKS, now = () => performance.now() } = {}) {
  const held = new Map(); // svg -> the parts of each track
  // Every style property the tracks set, taken away again when a mascot is let go.
  const properties = [...new Set(tracks.flatMap((track) => track.stops.flatMap(([, pose]) => Object.keys(pose))))];
  // Each stop's pose as [property, value] pairs.
  const poses = tracks.map((track) => track.stops.map(([, pose]) => Object.entries(pose)));
  const current = tracks.map(() => -1); // the stop each track shows
  let timer = 0;

  const pose = (parts, index) => {
    const pairs = poses[index][current[index]];
    for (const element of parts) for (const [name, value] of pairs) element.style.setProperty(name, value);
  };

  const tick = () => {
    const at = now();
    for (let index = 0; index < tracks.length; index += 1) {
      const stop = stopAt(tracks[index], at);
      if (stop === current[index]) continue;
      const shown = current[index];
      current[index] = stop;
      // A stop that repeats the pose shown needs no drawing.
      if (shown >= 0 && samePose(tracks[index].stops[stop][1], tracks[index].stops[shown][1])) continue;
      for (const parts of held.values()) pose(parts[index], index);
    }
    // A millisecond past the stop, so the tick lands after it rather than just before.
    timer = setTimeout(tick, Math.ceil(untilNextStop(tracks, at)) + 1);
  };

  return function hold(svg) {
    const parts = tracks.map((track) => [...svg.querySelectorAll(track.part)]);
    held.set(svg, parts);
    if (held.size === 1) tick();
    else parts.forEach(pose);
    return () => {
      if (!held.delete(svg)) return;
      for (const element of parts.flat()) for (const name of properties) element.style.removeProperty(name);
      if (held.size > 0) return;
      clearTimeout(timer);
      current.fill(-1);
    };
  };
}

const holdResting = createRestClock();

/** Keeps the mascot drawn by `ref` in its resting motion while `moving`. */
export function useRestingMotion(ref, moving) {
  useEffect(() => (moving && ref.current ? holdResting(ref.current) : undefined), [ref, moving]);
}
