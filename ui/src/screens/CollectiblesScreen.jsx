import { useView } from '../view/context.js';
import { CollectiblesPage } from './collectibles/CollectiblesPage.jsx';

/** The collectibles screen: every series, opened on the tab the page address names. */
export function CollectiblesScreen() {
  const { collectibleTab } = useView();
  return <CollectiblesPage initialTab={collectibleTab} />;
}
