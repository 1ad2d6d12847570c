import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function NotificationsScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="THE GOOD STUFF. WHEN IT HAPPENS."
      title={<>Your <em>notifications.</em></>}
      text="Install results, checked releases and progress you actually earned. Your history stays on this computer."
      emptyTitle="All quiet for now."
      emptyText="Finished installs, checked releases and unlocked achievements will gather here."
    />
  );
}
