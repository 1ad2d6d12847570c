import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function ForumsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="COMMUNITY DISCUSSIONS"
      title={<>Talk it <em>through.</em></>}
      text="Questions, fixes and good finds, grouped by project."
      emptyTitle="Discussions open here."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
