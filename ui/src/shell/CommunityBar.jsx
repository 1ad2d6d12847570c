import { useApp } from './context.js';

const SECTIONS = [
  ['forums', 'Discussions'],
  ['people', 'People'],
  ['friends', 'Friends'],
  ['messages', 'Messages'],
  ['creators', 'Creators'],
  ['curators', 'Curators'],
];

export function CommunityBar() {
  const { tab, nav } = useApp();
  return (
    <nav className="community-sections" aria-label="Community sections">
      {SECTIONS.map(([screen, label]) => (
        <button
          key={screen}
          type="button"
          className={tab === screen ? 'active' : undefined}
          aria-current={tab === screen ? 'page' : undefined}
          onClick={() => nav(screen)}
        >
          {label}
        </button>
      ))}
    </nav>
  );
}
