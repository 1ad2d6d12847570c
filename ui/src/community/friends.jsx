import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function FriendsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="YOUR PEOPLE"
      title={<>Friends, <em>close by.</em></>}
      text="Requests, friends and the people you chose to block, in one place."
      emptyTitle="Your friends list opens here."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
