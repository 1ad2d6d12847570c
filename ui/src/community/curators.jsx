import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function CuratorsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="CURATED BY PLAYERS"
      title={<>A different <em>perspective.</em></>}
      text="Guides and recommendations from curators you follow."
      emptyTitle="Curators open here."
      emptyText="Turn off offline mode in Settings to use community features."
    />
  );
}
