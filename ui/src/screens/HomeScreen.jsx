import { PageTitle } from '../components/PageTitle.jsx';
import { Button } from '../components/Button.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { Icon } from '../components/Icon.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { GameCard } from '../components/GameCard.jsx';
import { GameShelf } from '../components/GameShelf.jsx';
import { HomeShelves } from './HomeShelves.jsx';
import { heroGame, homeLists, pulseNumber as pad } from './screenLogic.js';

const homePicks = (view) => {
  const hero = heroGame(view.games);
  const { recent, pinned } = homeLists(view.games, view.state);
  return {
    hero,
    heroIgnored: Boolean(hero && view.gamePrefs(hero.id).ignored),
    wishlisted: view.games.filter((game) => view.gamePrefs(game.id).wishlist).length,
    recent,
    pinned,
    covers: view.covers,
    entryCount: view.state.entries.length,
    updateCount: view.updates.length,
  };
};

export function HomeScreen() {
  const app = useViewPart(homePicks);
  const actions = useActions();
  const { hero, wishlisted, recent, pinned } = app;
  return (
    <section className="home">
      <PageTitle
        eyebrow="YOUR NEXT CHAPTER"
        title={<>Welcome to your <em>replay era.</em></>}
        action={
          <Button secondary icon="settings" onClick={() => actions.setDialog({ kind: 'home-shelves' })}>
            Customize home
          </Button>
        }
      >
        A home for the classics you love, and the projects bringing them forward.
      </PageTitle>
      {hero && !app.heroIgnored ? (
        <section className="home-hero">
          <GameArt game={hero} cover={app.covers?.[hero.id]} hero />
          <div className="hero-shade" />
          <div className="hero-copy">
            <span className="eyebrow">THE CLASSICS NEVER STAND STILL</span>
            <h2>
              Another way
              <br />
              back to Termina.
            </h2>
            <p>
              Native PC. Community made.
              <br />
              Rediscover Zelda 64: Recompiled.
            </p>
            <Button icon="arrow" onClick={() => actions.openGame(hero.id)}>
              Explore the project
            </Button>
          </div>
          <span className="hero-caption">ZELDA 64: RECOMPILED / NINTENDO 64</span>
        </section>
      ) : null}
      <div className="library-pulse">
        <button type="button" onClick={() => actions.nav('library')}>
          <strong>{pad(app.entryCount)}</strong>
          <span>games in your library <Icon name="arrow" /></span>
        </button>
        <button type="button" onClick={() => actions.nav('wishlist')}>
          <strong>{pad(wishlisted)}</strong>
          <span>on your wishlist <Icon name="arrow" /></span>
        </button>
        <button type="button" onClick={() => actions.nav('downloads')}>
          <strong>{pad(app.updateCount)}</strong>
          <span>cached updates available <Icon name="arrow" /></span>
        </button>
        <div className="pulse-note">
          <Icon name="shield" />
          <span>
            Your library stays yours.
            <small>Local files. Local notes. Your pace.</small>
          </span>
        </div>
      </div>
      <HomeShelves Card={GameCard} Shelf={GameShelf} recent={recent} pinned={pinned} />
      {app.entryCount === 0 ? (
        <div className="onboarding">
          <span className="step-number">01</span>
          <div>
            <h2>Start with a game you already have.</h2>
            <p>
              Find its project, choose the executable and make room on your shelf. Or enable online features to install a
              supported engine build.
            </p>
          </div>
          <Button secondary icon="arrow" onClick={() => actions.nav('discover')}>
            Find a project
          </Button>
        </div>
      ) : null}
    </section>
  );
}
