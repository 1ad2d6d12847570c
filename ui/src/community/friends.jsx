import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function FriendsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="YOUR PEOPLE"
      title={<>Friends, <em>close by.</em></>}
      text="Requests, friends and the people you chose to block, in one place."
      emptyTitle="Your friends list opens here."
      emptyText="Turn off offline mode in Settings to use community features."
    />
  );
}
