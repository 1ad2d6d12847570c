import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function WishlistScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="NEXT ON YOUR LIST"
      title={<>Your <em>wishlist.</em></>}
      text="Put the projects you care about first. Drag a row, use the arrows, or enter its priority."
      emptyTitle="Your wishlist is waiting."
      emptyText="Open a project and save it to your wishlist to line up what comes next."
    />
  );
}
