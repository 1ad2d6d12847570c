// The creator workspace and the creators screen's team and review tools, loaded when one opens.
export { CreatorWorkspace } from './CreatorWorkspace.jsx';
export { CreatorInvitations } from './CreatorInvitations.jsx';
export { CreatorReviewQueue } from './CreatorReviewQueue.jsx';
