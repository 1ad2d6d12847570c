// The short labels a game's card and row show: its pill, its fact line, the quick play button's
// name. They read the game, its library entry and its activity and never call the core.
import { INSTALLER_REGISTRY, STATUS_LABELS } from './catalogue.js';
import { formatPlaytime } from './format.js';

export function statusLabel(status) {
  return STATUS_LABELS[status] || 'Your game';
}

export function pillText(game, entry, running) {
  if (running) return 'Running';
  if (entry) return 'In library';
  return statusLabel(game.status);
}

export function factLine(game, entry, activity) {
  if (entry) return formatPlaytime(activity?.totalSeconds || 0);
  if (INSTALLER_REGISTRY[game.id]?.recipe) return 'Managed install supported';
  return game.genre || 'Community project';
}

// The quick play button's name starts with the words it shows ("Play", "Prepare", "Running"),
// so a user who speaks the visible label reaches it; the title tells the cards apart.
export function quickPlayName(title, action, running = false) {
  if (running) return `Running ${title}`;
  if (action.label === 'Open setup') return `Open setup for ${title}`;
  return `${action.label} ${title}`;
}
