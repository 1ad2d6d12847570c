import { useState } from 'react';
import { Icon } from './Icon.jsx';

// `cover` is the game's own cover from the launcher's covers, when it has one.
export function artCandidates(game, cover, hero) {
  return [cover, hero ? game.hero : '', game.image].filter(Boolean);
}

export function GameArt({ game, cover, hero = false }) {
  const [failed, setFailed] = useState(() => new Set());
  const source = artCandidates(game, cover, hero).find((candidate) => !failed.has(candidate));
  if (!source) {
    return (
      <div className="custom-art">
        <Icon name="play" />
        <span><bdi>{game.title}</bdi></span>
      </div>
    );
  }
  return (
    <img
      key={source}
      src={source}
      alt=""
      width={hero ? 960 : 640}
      height={hero ? 540 : 360}
      loading={hero ? 'eager' : 'lazy'}
      decoding="async"
      onError={() => setFailed((previous) => new Set(previous).add(source))}
    />
  );
}
