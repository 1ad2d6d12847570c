// Rules of private messages that do not depend on the screen: what counts as the saved message
// of a send, the delivery state of own messages and the body limit.
import { codePointLength } from '../kit/textFormat.js';

export const MESSAGE_LIMIT = 4000;
// The field admits more UTF-16 units than the limit so that 4,000 emoji still fit.
export const MESSAGE_FIELD_UNITS = 8000;

export const DELIVERY_LABELS = { sent: 'Sent', delivered: 'Delivered', read: 'Read' };
export const DELIVERY_EXPLANATIONS = {
  sent: 'Saved by the server.',
  delivered: 'The other participant’s client acknowledged this message.',
  read: 'The other participant acknowledged viewing this point in the conversation.',
};
export const deliveryLabel = (state) => DELIVERY_LABELS[state] || DELIVERY_LABELS.sent;

/** True when a body may still be typed: at most the limit in code points. */
export const fitsMessageLimit = (text) => codePointLength(text) <= MESSAGE_LIMIT;

const sameProject = (left, right) => (left || '') === (right || '');

/** True only when `reply` really is the message `request` asked to save. */
export function isSavedMessage(reply, request) {
  if (!reply || typeof reply !== 'object' || !reply.id || !reply.conversationId) return false;
  if (reply.body !== String(request?.body ?? '').trim()) return false;
  if (!sameProject(reply.projectId, request?.projectId)) return false;
  if (request?.recipientId && reply.recipientId !== request.recipientId) return false;
  if (request?.conversationId && reply.conversationId !== request.conversationId) return false;
  return true;
}

/** The delivery state of each own message from what the other participant acknowledged. */
export function withDelivery(items, conversation) {
  const read = Number(conversation?.peerReadThrough ?? 0);
  const delivered = Number(conversation?.peerDeliveredThrough ?? 0);
  return (Array.isArray(items) ? items : []).map((message) => {
    if (!message?.isSelf) return message;
    const seq = Number(message.seq);
    const delivery = read >= seq ? 'read' : delivered >= seq ? 'delivered' : 'sent';
    return delivery === message.delivery ? message : { ...message, delivery };
  });
}
