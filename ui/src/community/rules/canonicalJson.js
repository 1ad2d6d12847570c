// Canonical JSON and the receipt hash of a change. The web service normalises the raw payload by
// the same rules and must echo the same hash, so the text is fixed to the byte: members in UTF-16
// key order, absent members left out, no white space.
import { validateCreatorChange } from './creatorChangeRules.js';
import { validateCuratorChange } from './curatorChangeRules.js';
import { sha256Hex } from '../sha256.js';

export function canonicalJson(value) {
  if (Array.isArray(value)) return `[${value.map((element) => canonicalJson(element ?? null)).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    // The default sort compares UTF-16 code units.
    const keys = Object.keys(value).filter((key) => value[key] !== undefined).sort();
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonicalJson(value[key])}`).join(',')}}`;
  }
  return JSON.stringify(value ?? null);
}

// Read markers change nothing the service must confirm, so they carry no receipt.
const READ_MARKERS = new Set(['ack-update', 'ack']);

/** The canonical text a receipt hash covers: the action and the normalised change. */
export function receiptText(action, change) {
  return canonicalJson({ action, ...change });
}

async function receiptHash(validate, action, payload) {
  const change = validate(action, payload);
  return READ_MARKERS.has(action) ? null : sha256Hex(receiptText(action, change));
}

/** The receipt hash of a creators change (null for the read marker `ack-update`). */
export function hashCreatorChange(action, payload) {
  return receiptHash(validateCreatorChange, action, payload);
}

/** The receipt hash of a curators change (null for the read marker `ack`). */
export function hashCuratorChange(action, payload) {
  return receiptHash(validateCuratorChange, action, payload);
}
