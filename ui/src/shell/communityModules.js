// The community screens: separate script modules, loaded on first use with their style sheets
// (the screen table names both).
import { loadLazyModule } from '../view/lazy.js';
import { screenEntry } from '../screens/screenTable.js';

/** The community page of `screen`; throws for a screen that has none. */
export function communityModule(screen) {
  const entry = screenEntry(screen).community;
  if (!entry) throw new Error(`No community page for screen: ${screen}`);
  return entry;
}

export function loadCommunityScreen(screen) {
  const entry = communityModule(screen);
  return loadLazyModule(entry.load, entry.sheets).then((module) => module[entry.page]);
}
