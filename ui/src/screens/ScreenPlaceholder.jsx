import { PageTitle } from '../components/PageTitle.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { Button } from '../components/Button.jsx';
import { useActions } from '../view/context.js';

/** The heading of a screen with a short resting body until the screen itself arrives. */
export function ScreenPlaceholder({ eyebrow, title, text, emptyTitle, emptyText, children }) {
  const { nav } = useActions();
  return (
    <section className="screen-placeholder">
      <PageTitle eyebrow={eyebrow} title={title}>{text}</PageTitle>
      {children}
      <EmptyState
        title={emptyTitle}
        action={
          <Button secondary icon="arrow" onClick={() => nav('discover')}>
            Explore the catalogue
          </Button>
        }
      >
        {emptyText}
      </EmptyState>
    </section>
  );
}
