// Where the discovery queue stands, read from the stored (defaulted) record.
import { discoveryOf } from '../../data/discovery.js';
import { distinctValues } from '../collections/collectionLogic.js';

export const QUEUE_SIZE = 12;

export function queueStatus(games, state) {
  const discovery = discoveryOf(state);
  const { queue, cursor } = discovery;
  const open = queue.length > 0 && cursor < queue.length;
  const complete = queue.length > 0 && cursor === queue.length;
  const current = open ? games.find((game) => game.id === queue[cursor]) || null : null;
  return { discovery, open, complete, current };
}

/** The distinct non-empty values of a field over the catalogue games, sorted. */
export const catalogueValues = (games, field) => distinctValues(games.filter((game) => !game.custom), field);
