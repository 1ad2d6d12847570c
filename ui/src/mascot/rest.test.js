// @vitest-environment happy-dom
// The rest clock: each part shows its keyframe's pose, every mascot moves in the same frames,
// and nothing wakes between the stops or after the last mascot lets go.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRestClock, REST_TRACKS, stopAt, untilNextStop } from './rest.js';

const [FLOAT, BREATH, BLINK] = REST_TRACKS;

function mascot() {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.innerHTML =
    '<ellipse class="tev-shadow"/><g class="tev-sprite"><ellipse class="tev-eye"/><ellipse class="tev-eye"/></g>';
  document.body.append(svg);
  return svg;
}
const part = (svg, name) => svg.querySelector(name).style;

describe('the resting poses', () => {
  it.each([
    ['float at its start', FLOAT, 0, 0],
    ['float just before it rises', FLOAT, 1249, 0],
    ['float at its top', FLOAT, 1250, 1],
    ['float still at its top', FLOAT, 3749, 1],
    ['float back down', FLOAT, 3750, 2],
    ['float in its second period', FLOAT, 5000 + 1885, 1],
    ['breath at its smallest', BREATH, 2000, 1],
    ['blink open before it shuts', BLINK, 1249, 0],
    ['blink shut', BLINK, 1250, 1],
    ['blink open again', BLINK, 1392, 2],
    ['blink shut in its second period', BLINK, 7500 + 1300, 1],
  ])('%s', (_, track, ms, index) => {
    expect(stopAt(track, ms)).toBe(index);
  });

  it('sleeps until the soonest stop of any part', () => {
    expect(untilNextStop(REST_TRACKS, 0)).toBe(1250);
    expect(untilNextStop(REST_TRACKS, 1300)).toBe(92);
    expect(untilNextStop([FLOAT], 1300)).toBe(2450);
    // The period's end repeats its last pose: the next change is the next period's first step.
    expect(untilNextStop([FLOAT], 4500)).toBe(500 + 1250);
  });

  it('shuts the eyes only in frames where the float moves anyway', () => {
    const floatMoves = new Set();
    for (let at = 0; at < 15000; at += 1) if (stopAt(FLOAT, at) !== stopAt(FLOAT, at - 1)) floatMoves.add(at);
    for (let at = 0; at < 15000; at += 1) {
      if (stopAt(BLINK, at) !== stopAt(BLINK, at - 1) && BLINK.stops[stopAt(BLINK, at)][1].transform === 'scaleY(0.08)')
        expect(floatMoves.has(at)).toBe(true);
    }
  });
});

describe('the rest clock', () => {
  let time;
  let hold;
  beforeEach(() => {
    vi.useFakeTimers();
    time = 0;
    hold = createRestClock({ now: () => time });
  });
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });
  const advance = (ms) => {
    time += ms;
    vi.advanceTimersByTime(ms);
  };

  it('poses each part as its keyframe does, and every mascot in the same frame', () => {
    const first = mascot();
    const releaseFirst = hold(first);
    expect(part(first, '.tev-sprite').transform).toBe('translateY(0px) rotate(-1deg)');
    expect(part(first, '.tev-shadow').opacity).toBe('0.16');
    advance(1900);
    const second = mascot();
    const releaseSecond = hold(second);
    for (const svg of [first, second]) {
      expect(part(svg, '.tev-sprite').transform).toBe('translateY(-3px) rotate(1deg)');
      expect(part(svg, '.tev-shadow').transform).toBe('scaleX(0.85)');
      expect([...svg.querySelectorAll('.tev-eye')].map((eye) => eye.style.transform)).toEqual(['scaleY(1)', 'scaleY(1)']);
    }
    advance(7500 + 1250 - 1900);
    expect([...second.querySelectorAll('.tev-eye')].map((eye) => eye.style.transform)).toEqual(['scaleY(0.08)', 'scaleY(0.08)']);
    expect(part(second, '.tev-sprite').transform).toBe('translateY(0px) rotate(-1deg)');
    releaseFirst();
    releaseSecond();
  });

  it('wakes only at the stops, and not at all once the last mascot lets go', () => {
    const svg = mascot();
    const release = hold(svg);
    const timeouts = vi.spyOn(globalThis, 'setTimeout');
    for (let ms = 0; ms < 15000; ms += 1) advance(1); // the clock read as each timer fires
    // The float-and-breath moves at 1250, 3750, 6250, 8750, 11250 and 13750 ms, the blink shut
    // with the first and the fourth of them and open again at 1392 and 8892 ms; the periods'
    // ends repeat the poses before them and wake nobody.
    expect(timeouts.mock.calls.length).toBe(8);
    release();
    expect(svg.querySelector('.tev-sprite').getAttribute('style') || '').toBe('');
    expect(vi.getTimerCount()).toBe(0);
    timeouts.mockRestore();
  });

  it('puts a released mascot back as drawn while another keeps moving', () => {
    const kept = mascot();
    const gone = mascot();
    hold(kept);
    const release = hold(gone);
    release();
    expect(part(gone, '.tev-shadow').opacity).toBe('');
    expect(part(gone, '.tev-sprite').transform).toBe('');
    advance(1900);
    expect(part(kept, '.tev-sprite').transform).toBe('translateY(-3px) rotate(1deg)');
    expect(part(gone, '.tev-sprite').transform).toBe('');
  });
});
