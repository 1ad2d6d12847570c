import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';
import { WeeklyPlayInsight } from './home/WeeklyPlayInsight.jsx';

export function HistoryScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="TIME WELL REPLAYED"
      title={<>Your <em>recent chapters.</em></>}
      text="Sessions from games you launched here. Time is tracked only while Dorvo is open."
      emptyTitle="No sessions yet."
      emptyText="Launch a game from your library and your play time will be remembered here."
    >
      <WeeklyPlayInsight />
    </ScreenPlaceholder>
  );
}
