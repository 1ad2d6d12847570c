import { useActions, useViewPart } from '../view/context.js';
import { CommunityScreen } from './CommunityScreen.jsx';
import { GameScreen } from '../screens/GameScreen.jsx';
import { HANDLE_FIELDS, screenEntry } from '../screens/screenTable.js';

// What the screens' rows read from the view: the place, and the handles and chart selection a
// community page is opened with.
const contentPicks = (view) => ({
  screen: view.screen,
  selected: view.selected,
  panel: view.panel,
  chartSelection: view.chartSelection,
  ...Object.fromEntries(HANDLE_FIELDS.map((field) => [field, view[field]])),
});

/** The open game's page, or the screen the view names, drawn as its row in the screen table says. */
export function ScreenContent({ showGame }) {
  const place = useViewPart(contentPicks);
  const actions = useActions();
  const { screen, selected, panel } = place;
  if (showGame) return <GameScreen key={`${selected}:${panel}`} gameId={selected} panel={panel} />;
  const row = screenEntry(screen);
  if (row.component) {
    const Screen = row.component;
    return <Screen />;
  }
  // A screen with a handle opens afresh for each one.
  const key = row.handle ? `${screen}:${place[row.handle]}` : undefined;
  return <CommunityScreen key={key} screen={screen} {...row.props(place, actions)} />;
}
