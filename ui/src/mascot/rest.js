// Tev's resting motion: the float (5 s), the shadow's breath (5 s) and the blink (7.1 s). Each
// part holds a pose until its next stop, as a step-end keyframe would. They are not CSS
// animations: while one runs, WebKit resolves and draws a frame at every display refresh even
// when its keyframes hold, which a window drawn without a GPU pays for all the time. Here one
// clock for every mascot on the page sets each part's style at its stops only and sleeps in
// between, so all mascots move in the same frames and nothing wakes while they hold still.
// The float and the breath follow ease-in-out in halves of their travel (1.5 units, two thirds
// of a pixel at the sidebar's size): each part takes the half nearest the curve, so it moves
// where the curve passes a quarter and three quarters of the way (12.3 %, 28.7 %, 71.3 % and
// 87.7 % of the period). Each window update costs the same few milliseconds however small, so
// four moves each way would cost twice as much for a third of a pixel. The blink shuts at its
// deepest point and opens again at its end, a seventh of a second later: each step of it is a
// window update as costly as a move of the float (about thirty wakeups of the window's
// processes when drawn without a GPU), and halfway steps 70 ms apart are not seen. Mood animations (brand.css) still win over these poses while they
// play; reduced motion's `transform: none !important` wins over them always.
import { useEffect } from 'react';

const float = (y, turn) => ({ transform: `translateY(${y}px) rotate(${turn}deg)` });
const breath = (opacity, width) => ({ opacity: String(opacity), transform: `scaleX(${width})` });
const lid = (height) => ({ transform: `scaleY(${height})` });

/** Each part's stops: [percent of the period, the pose held from there to the next stop]. */
export const REST_TRACKS = [
  {
    part: '.tev-sprite',
    period: 5000,
    stops: [
      [0, float(0, -1)],
      [12.3, float(-1.5, 0)],
      [28.7, float(-3, 1)],
      [71.3, float(-1.5, 0)],
      [87.7, float(0, -1)],
    ],
  },
  {
    part: '.tev-shadow',
    period: 5000,
    stops: [
      [0, breath(0.16, 1)],
      [12.3, breath(0.13, 0.925)],
      [28.7, breath(0.1, 0.85)],
      [71.3, breath(0.13, 0.925)],
      [87.7, breath(0.16, 1)],
    ],
  },
  {
    part: '.tev-eye',
    period: 7100,
    stops: [
      [0, lid(1)],
      [44, lid(0.08)],
      [46, lid(1)],
    ],
  },
];

/** The index of the stop of `track` in force `ms` after the clock's origin. */
export function stopAt(track, ms) {
  const percent = ((((ms % track.period) + track.period) % track.period) / track.period) * 100;
  let index = 0;
  while (index + 1 < track.stops.length && track.stops[index + 1][0] <= percent) index += 1;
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
      .map(([percent]) => (percent / 100) * track.period);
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
