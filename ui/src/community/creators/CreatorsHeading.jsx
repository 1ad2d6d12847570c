// The creators screen's heading and its section tabs with their badges.
import { tabBadge } from './creatorsScreen.js';

export function CreatorsHeading({ title, detail, tab, tabs, counts, connect, navigate }) {
  return (
    <>
      <header className="creator-page-heading">
        <div>
          {detail ? null : <p className="creator-kicker">THE PEOPLE BEHIND THE PROJECTS</p>}
          <h1>{title}</h1>
          {detail ? null : <p className="creator-muted">Follow the makers. Find their projects. See what’s next.</p>}
        </div>
        <button type="button" className="people-button secondary" onClick={connect}>Connection</button>
      </header>
      <nav className="creator-tabs" aria-label="Creator sections">
        {tabs.map(({ key, label }) => {
          const badge = tabBadge(key, counts);
          return (
            <button key={key} type="button" aria-current={!detail && tab === key ? 'page' : undefined} onClick={() => navigate(key)}>
              {label}
              {badge ? <span className="creator-tab-badge">{badge}</span> : null}
            </button>
          );
        })}
      </nav>
    </>
  );
}
