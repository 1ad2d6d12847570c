import { ShellProvider } from './ShellProvider.jsx';
import { useActions, useView } from '../view/context.js';
import { COMMUNITY_SCREENS } from './navigation.js';
import { Sidebar } from './Sidebar.jsx';
import { Topbar } from './Topbar.jsx';
import { Banners, PreviewBanner } from './Banners.jsx';
import { Footer } from './Footer.jsx';
import { CommunityBar } from './CommunityBar.jsx';
import { Dialogs } from './Dialogs.jsx';
import { ScreenContent } from './ScreenContent.jsx';
import { LauncherUpdateNotice } from './LauncherUpdateNotice.jsx';

/** The page's root: the shell's machinery around the desktop frame. */
export function App({ initialView } = {}) {
  return (
    <ShellProvider initialView={initialView}>
      <Frame />
    </ShellProvider>
  );
}

function Frame() {
  const app = useView();
  const { mainRef, searchRef, search, nav, restartToUpdate } = useActions();
  const { screen, selected, collection, forumProject, friendHandle, messageHandle, games, loaded, native } = app;
  const density = app.settings?.density === 'compact' ? 'compact' : 'comfortable';
  const animationKey = [screen, selected, collection, forumProject, friendHandle, messageHandle].join(':');
  const showGame = Boolean(selected && loaded && games.some((g) => g.id === selected));

  return (
    <div className={`desktop-shell ${density}`}>
      <a className="skip" href="#content">Skip to content</a>
      <Sidebar animationKey={animationKey} updateStatus={app.updateStatus} />
      <div className="workspace">
        <Topbar searchRef={searchRef} onSearch={search} />
        <LauncherUpdateNotice view={app.updateStatus} working={app.updateWorking} onRestart={restartToUpdate}
          onDetails={() => nav('settings')} />
        <main id="content" ref={mainRef} tabIndex={-1}>
          {!selected && COMMUNITY_SCREENS.includes(screen) ? <CommunityBar /> : null}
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
