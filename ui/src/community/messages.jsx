import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function MessagesPage() {
  return (
    <ScreenPlaceholder
      eyebrow="PRIVATE MESSAGES"
      title={<>Your <em>conversations.</em></>}
      text="One-to-one messages with the people you play with."
      emptyTitle="Your inbox opens here."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
