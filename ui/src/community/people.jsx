import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function PeoplePage() {
  return (
    <ScreenPlaceholder
      eyebrow="COMMUNITY PROFILES"
      title={<>The people <em>behind the replay.</em></>}
      text="Find players, makers and curators, and the projects they care about."
      emptyTitle="Community profiles open here."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
