import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function CreatorsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="CREATOR WORKSPACES"
      title={<>Made by <em>the community.</em></>}
      text="Storefronts of the teams building these ports, with their updates and projects."
      emptyTitle="Creator workspaces open here."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
