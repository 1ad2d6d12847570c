import { ShellProvider } from './ShellProvider.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { Sidebar } from './Sidebar.jsx';
import { Topbar } from './Topbar.jsx';
import { Banners, PreviewBanner } from './Banners.jsx';
import { Footer } from './Footer.jsx';
import { CommunityBar } from './CommunityBar.jsx';
import { Dialogs } from './Dialogs.jsx';
import { ScreenContent } from './ScreenContent.jsx';
import { LauncherUpdateNotice } from './LauncherUpdateNotice.jsx';
import { isCommunitySection } from '../screens/screenTable.js';

/** The page's root: the shell's machinery around the desktop frame. */
export function App({ initialView } = {}) {
  return (
    <ShellProvider initialView={initialView}>
      <Frame />
    </ShellProvider>
  );
}

// The frame renders again only when the place, the density, the loaded mark or the update
// notice changes; each part inside reads its own data.
const framePicks = (app) => ({
  screen: app.screen,
  selected: app.selected,
  collection: app.collection,
  forumProject: app.forumProject,
  friendHandle: app.friendHandle,
  messageHandle: app.messageHandle,
  loaded: app.loaded,
  native: app.native,
  compact: app.settings?.density === 'compact',
  showGame: Boolean(app.selected && app.loaded && app.games.some((g) => g.id === app.selected)),
  updateStatus: app.updateStatus,
  updateWorking: app.updateWorking,
});

function Frame() {
  const app = useViewPart(framePicks);
  const { mainRef, searchRef, search, nav, restartToUpdate } = useActions();
  const { screen, selected, collection, forumProject, friendHandle, messageHandle, loaded, native, showGame } = app;
  const density = app.compact ? 'compact' : 'comfortable';
  const animationKey = [screen, selected, collection, forumProject, friendHandle, messageHandle].join(':');

  return (
    <div className={`desktop-shell ${density}`}>
      <a className="skip" href="#content">Skip to content</a>
      <Sidebar animationKey={animationKey} updateStatus={app.updateStatus} />
      <div className="workspace">
        <Topbar searchRef={searchRef} onSearch={search} />
        <LauncherUpdateNotice view={app.updateStatus} working={app.updateWorking} onRestart={restartToUpdate}
          onDetails={() => nav('settings')} />
        <main id="content" ref={mainRef} tabIndex={-1}>
          {!selected && isCommunitySection(screen) ? <CommunityBar /> : null}
          {!native ? <PreviewBanner /> : null}
          <Banners />
          <ScreenContent showGame={showGame} />
          <Footer />
        </main>
      </div>
      {loaded ? <Dialogs /> : null}
    </div>
  );
}
