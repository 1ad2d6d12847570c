import { ScreenPlaceholder } from './ScreenPlaceholder.jsx';

export function QueueScreen() {
  return (
    <ScreenPlaceholder
      eyebrow="FAMILIAR WORLDS. NEW ROUTES."
      title={<>Your <em>discovery queue.</em></>}
      text="Save a project, follow its progress, or make room for something else."
      emptyTitle="Let curiosity take the lead."
      emptyText="Up to twelve unseen projects, picked from your local library, favourites and follows."
    />
  );
}
