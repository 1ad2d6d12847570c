// What a creators or curators page tells the change forms inside it about the account: how to
// reconnect, whether the connection dialog is open, and whether the current account has been
// checked and may read. Outside such a page every field is empty.
import { createContext, useContext } from 'react';

export const NO_COMMUNITY_ACCESS = Object.freeze({ connect: null, suspended: false, canRead: undefined, accountKey: null });

export const CommunityAccessContext = createContext(NO_COMMUNITY_ACCESS);

export const useCommunityAccess = () => useContext(CommunityAccessContext);
