import { useEffect, useState } from 'react';
import { communityModule, loadCommunityScreen } from './communityModules.js';
import { useActions, useViewPart } from '../view/context.js';
import { failureText } from '../host/bridge.js';

export function CommunityScreen({ screen, ...props }) {
  const { setError } = useActions();
  // A community page reads offline mode from the settings, so it starts once the first state read is in.
  const loaded = useViewPart((view) => Boolean(view?.loaded));
  const [Page, setPage] = useState(null);
  useEffect(() => {
    let live = true;
    setPage(null);
    loadCommunityScreen(screen)
      .then((component) => live && setPage(() => component))
      .catch((failure) => live && setError(failureText(failure)));
    return () => {
      live = false;
    };
  }, [screen, setError]);
  if (!Page || !loaded) return <p role="status" className="lazy-loading">{communityModule(screen).loading}</p>;
  return <Page {...props} />;
}
