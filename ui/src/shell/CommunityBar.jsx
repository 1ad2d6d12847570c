import { useActions, useViewPart } from '../view/context.js';
import { COMMUNITY_SECTIONS } from '../screens/screenTable.js';

export function CommunityBar() {
  const current = useViewPart((app) => app.screen);
  const { nav } = useActions();
  return (
    <nav className="community-sections" aria-label="Community sections">
      {COMMUNITY_SECTIONS.map(({ name, section }) => (
        <button
          key={name}
          type="button"
          className={current === name ? 'active' : undefined}
          aria-current={current === name ? 'page' : undefined}
          onClick={() => nav(name)}
        >
          {section}
        </button>
      ))}
    </nav>
  );
}
