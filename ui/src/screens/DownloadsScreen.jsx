import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function DownloadsScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="READY WHEN YOU ARE"
      title={<>The <em>download desk.</em></>}
      text="One managed download at a time. Pause, resume or retry without losing a partial download."
      emptyTitle="No downloads in progress."
      emptyText="Install a supported engine build from a project page and it will appear here."
    />
  );
}
