/** A refused or failed community request: the message a dialog shows, an HTTP-like status and a code. */
export class CommunityRequestError extends Error {
  constructor(message, status = 400, code = 'request_failed') {
    super(message);
    this.name = 'CommunityRequestError';
    this.status = status;
    this.code = code;
  }
}

/** Refuses with `message` (status 400). */
export function refuse(message) {
  throw new CommunityRequestError(message);
}
