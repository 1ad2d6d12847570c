import { useViewPart } from '../view/context.js';
import { CollectiblesPage } from './collectibles/CollectiblesPage.jsx';

/** The collectibles screen: every series, opened on the tab the page address names. */
export function CollectiblesScreen() {
  const collectibleTab = useViewPart((view) => view.collectibleTab);
  return <CollectiblesPage initialTab={collectibleTab} />;
}
