import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function CuratorsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="CURATED BY PLAYERS"
      title={<>A different <em>perspective.</em></>}
      text="Guides and recommendations from curators you follow."
      emptyTitle="Curators open here."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
