// Confirmed changes of the creators and curators pages.
export { CommunityAccessContext, NO_COMMUNITY_ACCESS, useCommunityAccess } from './CommunityAccessContext.js';
export { useConfirmedChange } from './useConfirmedChange.jsx';
export { ConfirmChangeDialog } from './ConfirmChangeDialog.jsx';
export {
  CHANGE_TEXTS, MODES, RECEIPT_MISMATCH, changeAccess, keepsRequest, keptAfterFailure, receiptMatches, receiptMismatch,
} from './confirmedChange.js';
