import { useState } from 'react';
import { MotionToggle } from './MotionToggle.jsx';
import { useMascotMotion } from '../mascot/motion.js';
import { MASCOT_SCENES, PLAY_EVENT } from '../mascot/scenes.js';

export function MascotControls() {
  const allowed = useMascotMotion();
  const [status, setStatus] = useState('');
  const playScene = (scene) => {
    window.dispatchEvent(new CustomEvent(PLAY_EVENT, { detail: scene.id }));
    setStatus(`${scene.label} — look at Tev!`);
  };
  return (
    <div className="dorvo-mascot-controls">
      <div role="group" aria-label="Try Tev’s animations">
        {MASCOT_SCENES.map((scene) => (
          <button
            key={scene.id}
            type="button"
            className="people-button secondary"
            disabled={!allowed}
            onClick={() => playScene(scene)}
          >
            {scene.label}
          </button>
        ))}
      </div>
      <p role="status">
        {allowed ? status || 'Ten little hellos. Pick one to try.' : 'Animations are paused. Tev is happy to sit still.'}
      </p>
      <MotionToggle />
    </div>
  );
}
