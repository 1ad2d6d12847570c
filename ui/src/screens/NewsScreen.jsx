import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function NewsScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="FROM THE PEOPLE BUILDING THEM"
      title={<>Your next <em>good update.</em></>}
      text="Release notes from developers, saved on this computer. Followed projects include explicit follows, your library, favourites and wishlist. Check dates show how fresh each entry is."
      emptyTitle="Release notes are on their way."
      emptyText="Follow a project or add it to your library to collect its release notes here."
    />
  );
}
