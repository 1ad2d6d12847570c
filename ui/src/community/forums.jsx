import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function ForumsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="COMMUNITY DISCUSSIONS"
      title={<>Talk it <em>through.</em></>}
      text="Questions, fixes and good finds, grouped by project."
      emptyTitle="Discussions open here."
      emptyText="Turn off offline mode in Settings to use community features."
    />
  );
}
