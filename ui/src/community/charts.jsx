import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function ChartsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="A PULSE, WITH CONTEXT."
      title={<>The community’s <em>rotation.</em></>}
      text="What players follow and what developers release, day by day."
      emptyTitle="The first chart is still ahead."
      emptyText="This part of the community opens in an upcoming Dorvo build. Your library and shelves work meanwhile."
    />
  );
}
