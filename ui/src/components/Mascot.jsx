// Tev, drawn inline so the style sheet can move each part. The shapes are those of the brand
// asset tev-mascot.svg (a test keeps them equal), plus the yawn and the two cheering stars.
// While `resting`, the page's one rest clock floats it, breathes its shadow and blinks it.
import { useRef } from 'react';
import { useRestingMotion } from '../mascot/rest.js';

export function Mascot({ mood = 'idle', className = '', decorative = true, resting = false }) {
  const ref = useRef(null);
  useRestingMotion(ref, resting);
  const a11y = decorative ? { 'aria-hidden': 'true' } : { role: 'img', 'aria-label': 'Tev, the Dorvo pocket sprite' };
  return (
    <svg
      ref={ref}
      className={['dorvo-mascot', className].filter(Boolean).join(' ')}
      data-mood={mood}
      width="128"
      height="128"
      viewBox="0 0 128 128"
      fill="none"
      focusable="false"
      {...a11y}
    >
      <ellipse className="tev-shadow" cx="64" cy="117" rx="27" ry="4" fill="#BDEBD7" opacity=".16" />
      <g className="tev-sprite" stroke="#17242A" strokeWidth="3.3" strokeLinecap="round" strokeLinejoin="round">
        <path className="tev-hand tev-hand-left" d="M33 80c-7-1.5-13 1.5-13.5 6-.5 4.5 5 7 11 5" fill="#FF784F" />
        <path
          className="tev-body"
          d="M64 27c6 0 11 1 16 3.5 4-6 11-9.5 17-8 2.5 6 .5 13-4 18C99 48 101 57 101 67c0 26-16 44-37 44S27 93 27 67c0-24 15-40 37-40Z"
          fill="#FF784F"
        />
        <path
          className="tev-tummy"
          d="M50 101c2.5-4 8-6 14-6s11.5 2 14 6c-3 5-8 7.5-14 7.5s-11-2.5-14-7.5Z"
          fill="#FFF7E8"
          stroke="none"
          opacity=".92"
        />
        <path className="tev-ear-fold" d="M84 32c3-3 7-5 10-5" fill="none" />
        <g className="tev-face">
          <g className="tev-open-eyes" fill="#17242A" stroke="none">
            <ellipse className="tev-eye tev-eye-left" cx="52" cy="63" rx="4.2" ry="5.6" />
            <ellipse className="tev-eye tev-eye-right" cx="74" cy="63" rx="4.2" ry="5.6" />
          </g>
          <path className="tev-happy-eyes" d="M47 64.5c2.5-4.5 7.5-4.5 10 0M69 64.5c2.5-4.5 7.5-4.5 10 0" fill="none" />
          <path className="tev-sleep-eyes" d="M47 63.5c3 2.8 7 2.8 10 0M69 63.5c3 2.8 7 2.8 10 0" fill="none" />
          <ellipse className="tev-cheek tev-cheek-left" cx="43.5" cy="72" rx="4.5" ry="2.6" fill="#FFB199" stroke="none" />
          <ellipse className="tev-cheek tev-cheek-right" cx="82.5" cy="72" rx="4.5" ry="2.6" fill="#FFB199" stroke="none" />
          <path className="tev-smile" d="M57 72.5c3 3.6 9 3.6 12 0" fill="none" />
          <ellipse className="tev-yawn" cx="62" cy="79" rx="4" ry="5.5" fill="#17242A" stroke="none" />
          <path className="tev-cheer" d="M56 71.5h14c-.6 6-3.3 9-7 9s-6.4-3-7-9Z" fill="#AE3D20" />
        </g>
        <path
          className="tev-scarf"
          d="M37.5 85c16.5 7.5 36.5 7.5 53 0l-1.5 8c-16 6.5-34 6.5-50 0ZM76 91.5l9 11-6 2.5-8.5-11.5"
          fill="#BDEBD7"
        />
        <path className="tev-hand tev-hand-right" d="M95 80c7-1.5 13 1.5 13.5 6 .5 4.5-5 7-11 5" fill="#FF784F" />
        <path
          className="tev-spark"
          d="m108 58 2.2 5.3 5.3 2.2-5.3 2.2L108 73l-2.2-5.3-5.3-2.2 5.3-2.2Z"
          fill="#F5D36B"
          strokeWidth="1.5"
        />
      </g>
      <g className="tev-stars" fill="#F5D36B" stroke="#17242A" strokeWidth="1.5" strokeLinejoin="round">
        <path d="m15 29 2.4 5.6 6.1.6-4.6 4 1.3 6-5.2-3.1-5.2 3.1 1.3-6-4.6-4 6.1-.6Z" />
        <path d="m110 12 2 4.7 5.1.5-3.8 3.3 1 5-4.3-2.6-4.3 2.6 1-5-3.8-3.3 5.1-.5Z" />
      </g>
    </svg>
  );
}
