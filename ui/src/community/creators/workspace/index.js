// The creator workspace and its tools, loaded by the creators screen when one opens. Until they
// are built, each says so in its place.
import { createElement as h } from 'react';

const pending = (what) => function NotYetOpen() {
  return h('div', { className: 'creator-empty' }, h('h2', null, `${what} open here.`),
    h('p', null, 'This part of the creators screen opens in an upcoming Dorvo build.'));
};

export const CreatorWorkspace = pending('Creator workspaces');
export const CreatorInvitations = pending('Team invitations');
export const CreatorReviewQueue = pending('Creator reviews');
