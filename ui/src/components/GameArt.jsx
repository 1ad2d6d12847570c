import { useState } from 'react';
import { Icon } from './Icon.jsx';

export function artCandidates(game, covers, hero) {
  return [covers?.[game.id], hero ? game.hero : '', game.image].filter(Boolean);
}

export function GameArt({ game, covers, hero = false }) {
  const [failed, setFailed] = useState(() => new Set());
  const source = artCandidates(game, covers, hero).find((candidate) => !failed.has(candidate));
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
