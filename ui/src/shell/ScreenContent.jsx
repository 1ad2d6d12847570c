import { useActions, useViewPart } from '../view/context.js';
import { CommunityScreen } from './CommunityScreen.jsx';
import { HomeScreen } from '../screens/HomeScreen.jsx';
import { ShelfScreen } from '../screens/ShelfScreen.jsx';
import { GameScreen } from '../screens/GameScreen.jsx';
import { WishlistPage } from '../screens/wishlist/WishlistPage.jsx';
import { IgnoredProjectsPage } from '../screens/discovery/IgnoredProjectsPage.jsx';
import { DiscoveryQueuePage } from '../screens/discovery/DiscoveryQueuePage.jsx';
import { NotificationCentre } from '../screens/NotificationCentre.jsx';
import { ReleaseNotesFeed } from '../screens/ReleaseNotesFeed.jsx';
import { DownloadsScreen } from '../screens/DownloadsScreen.jsx';
import { HistoryScreen } from '../screens/HistoryScreen.jsx';
import { SettingsScreen } from '../screens/SettingsScreen.jsx';
import { CollectiblesScreen } from '../screens/CollectiblesScreen.jsx';

const SCREEN_COMPONENTS = {
  home: HomeScreen,
  wishlist: WishlistPage,
  ignored: IgnoredProjectsPage,
  queue: DiscoveryQueuePage,
  notifications: NotificationCentre,
  news: ReleaseNotesFeed,
  downloads: DownloadsScreen,
  history: HistoryScreen,
  settings: SettingsScreen,
  collectibles: CollectiblesScreen,
};

export function ScreenContent({ showGame }) {
  const app = useViewPart((view) => ({
    screen: view.screen,
    selected: view.selected,
    panel: view.panel,
    forumProject: view.forumProject,
    friendHandle: view.friendHandle,
    messageHandle: view.messageHandle,
    chartSelection: view.chartSelection,
  }));
  const { nav, openGame, setChartSelection } = useActions();
  const { screen, selected, panel } = app;
  if (showGame) return <GameScreen key={`${selected}:${panel}`} gameId={selected} panel={panel} />;
  const addFriend = (handle) => nav('friends', '', handle);
  const message = (handle) => nav('messages', '', handle);
  const openForum = (project) => nav('forums', '', project);
  const openPeople = () => nav('people');
  switch (screen) {
    case 'people':
      return <CommunityScreen screen="people" onAddFriend={addFriend} onMessage={message} />;
    case 'forums':
      return <CommunityScreen key={`forums:${app.forumProject}`} screen="forums" initialProject={app.forumProject} />;
    case 'charts':
      return (
        <CommunityScreen
          screen="charts"
          selection={app.chartSelection}
          onSelectionChange={setChartSelection}
          onBrowse={() => nav('discover')}
          onOpenGame={openGame}
          onOpenForum={openForum}
        />
      );
    case 'curators':
      return (
        <CommunityScreen screen="curators" onOpenPeople={openPeople} onOpenCreators={() => nav('creators')}
          onOpenGame={openGame} onOpenForum={openForum} />
      );
    case 'creators':
      return <CommunityScreen screen="creators" onOpenPeople={openPeople} onOpenGame={openGame} onOpenForum={openForum} />;
    case 'messages':
      return <CommunityScreen key={`messages:${app.messageHandle}`} screen="messages" initialHandle={app.messageHandle} onOpenPeople={openPeople} />;
    case 'friends':
      return (
        <CommunityScreen key={`friends:${app.friendHandle}`} screen="friends" initialHandle={app.friendHandle} onMessage={message}
          onOpenPeople={openPeople} />
      );
    default: {
      const Screen = SCREEN_COMPONENTS[screen] || ShelfScreen;
      return <Screen />;
    }
  }
}
