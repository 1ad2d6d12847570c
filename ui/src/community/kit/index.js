// The community pages' shared kit.
export { CommunityDialog } from './CommunityDialog.jsx';
export { CommunityAvatar } from './CommunityAvatar.jsx';
export { CommunityConnectionDialog } from './CommunityConnectionDialog.jsx';
export { ConnectionCodeForm } from './ConnectionCodeForm.jsx';
export { ExternalLink, safeExternalUrl, openExternalUrl } from './ExternalLink.jsx';
export { useCommunityLeaveGuard, LEAVE_GUARD_TEXTS } from './useCommunityLeaveGuard.jsx';
export { useCommunityContext, useCommunityRequests } from './useCommunityContext.js';
export { usePortalCommand } from './usePortalCommand.js';
export { AVATAR_COLOURS, avatarColour, initials, isAvatarDataUrl, isPickedImageDataUrl } from './avatars.js';
export { messageOf, parseCommunityError, neverSentError, wasNeverSent, outcomeUnknown } from './communityErrors.js';
export { COMMUNITY_AREAS, createCommunityRequest } from './communityRequest.js';
export { parseMemberHandle, LINK_REFUSAL, HANDLE_REFUSAL } from './parseMemberHandle.js';
export { listOf, recordsOf, idsOf, mergeById, FRIEND_VIEWS, newRequestKey } from './lists.js';
export { FormattedText } from './FormattedText.jsx';
export { codePointLength, linkTarget, parseTextBlocks, splitLinks } from './textFormat.js';
