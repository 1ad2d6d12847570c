import { useActions, useViewPart } from '../view/context.js';

const SECTIONS = [
  ['forums', 'Discussions'],
  ['people', 'People'],
  ['friends', 'Friends'],
  ['messages', 'Messages'],
  ['creators', 'Creators'],
  ['curators', 'Curators'],
];

export function CommunityBar() {
  const current = useViewPart((app) => app.screen);
  const { nav } = useActions();
  return (
    <nav className="community-sections" aria-label="Community sections">
      {SECTIONS.map(([screen, label]) => (
        <button
          key={screen}
          type="button"
          className={current === screen ? 'active' : undefined}
          aria-current={current === screen ? 'page' : undefined}
          onClick={() => nav(screen)}
        >
          {label}
        </button>
      ))}
    </nav>
  );
}
