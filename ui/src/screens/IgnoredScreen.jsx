import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function IgnoredScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="DISCOVERY PREFERENCES"
      title={<>A little <em>less noise.</em></>}
      text="Ignored projects stay out of discovery suggestions. Your library, wishlist, notes and progress remain available, and a direct search can still find them."
      emptyTitle="Nothing is off your radar."
      emptyText="Use Ignore on a project page whenever you want fewer suggestions like that project."
    />
  );
}
