import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function CreatorsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="CREATOR WORKSPACES"
      title={<>Made by <em>the community.</em></>}
      text="Storefronts of the teams building these ports, with their updates and projects."
      emptyTitle="Creator workspaces open here."
      emptyText="Turn off offline mode in Settings to use community features."
    />
  );
}
