import { ScreenPlaceholder } from '../screens/ScreenPlaceholder.jsx';

export function ChartsPage() {
  return (
    <ScreenPlaceholder
      eyebrow="A PULSE, WITH CONTEXT."
      title={<>The community’s <em>rotation.</em></>}
      text="What players follow and what developers release, day by day."
      emptyTitle="The first chart is still ahead."
      emptyText="Turn off offline mode in Settings to use community features."
    />
  );
}
