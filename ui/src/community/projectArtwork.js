// Community projects show the page's own card pictures, never the picture address the web
// service sends: the page's policy refuses remote images, and a site path would resolve against
// the page's own origin. A project without a card of ours gets no thumbnail, so the placeholder
// shows instead.
import { PROJECT_ARTWORK } from '../generated/community-catalogue.js';

/** The card picture of a project id among the page's artwork files, or '' for any other id. */
export function communityArtwork(id) {
  return typeof id === 'string' && Object.hasOwn(PROJECT_ARTWORK, id) ? PROJECT_ARTWORK[id] : '';
}

/** The project with our card picture as its `thumbnail` ('' when there is none). */
export function withCommunityArtwork(project) {
  return { ...project, thumbnail: communityArtwork(project?.id) };
}
