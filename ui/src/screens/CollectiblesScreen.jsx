import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function CollectiblesScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="YOUR REPLAY, REMEMBERED"
      title={<>Make this playthrough <em>yours.</em></>}
      text="Achievements unlocked from your own save data, and the cards that come with them."
      emptyTitle="Your shelf of moments is ready."
      emptyText="Play a supported game and its achievements will unlock from your save files."
    />
  );
}
