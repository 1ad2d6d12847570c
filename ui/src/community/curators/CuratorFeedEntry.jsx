// One entry of the followed feed. An unread entry marks itself read once it has stayed wholly in
// view for a moment while the window has focus; the button does the same at once. One mark at a time.
import { useEffect, useRef, useState } from 'react';
import { formatCommunityDate } from '../storefront/storefrontText.js';
import { RecommendationCard } from './RecommendationCard.jsx';
import { useLatest } from '../../view/useLatest.js';

export const AUTO_READ_MS = 700;

const insideWindow = (node) => {
  const box = node.getBoundingClientRect();
  return box.top >= 0 && box.bottom <= window.innerHeight;
};
const attentive = () => document.visibilityState !== 'hidden' && document.hasFocus();

export function CuratorFeedEntry({ entry, onOpenGuide, onOpenGame, onOpenForum, onReport, onRead, onError }) {
  const node = useRef(null);
  const [marking, setMarking] = useState(false);
  const [readHere, setReadHere] = useState(false);
  const inFlight = useRef(false);
  const unread = Boolean(entry?.unread) && !readHere;
  const readRef = useLatest(onRead);

  const mark = async () => {
    if (inFlight.current || !readRef.current) return;
    inFlight.current = true;
    setMarking(true);
    try {
      if (await readRef.current(entry.eventId)) setReadHere(true);
    } finally {
      inFlight.current = false;
      setMarking(false);
    }
  };
  const markRef = useLatest(mark);

  const watch = unread && Boolean(onRead);
  useEffect(() => {
    const element = node.current;
    if (!watch || !element || typeof IntersectionObserver !== 'function') return undefined;
    let timer = null;
    let visible = false;
    const restart = () => {
      clearTimeout(timer);
      timer = null;
      if (!visible || !attentive()) return;
      timer = setTimeout(() => {
        if (insideWindow(element) && attentive()) markRef.current();
      }, AUTO_READ_MS);
    };
    const observer = new IntersectionObserver(([seen]) => {
      visible = Boolean(seen?.isIntersecting) && seen.intersectionRatio >= 1;
      restart();
    }, { threshold: 1 });
    observer.observe(element);
    window.addEventListener('focus', restart);
    window.addEventListener('blur', restart);
    document.addEventListener('visibilitychange', restart);
    return () => {
      clearTimeout(timer);
      observer.disconnect();
      window.removeEventListener('focus', restart);
      window.removeEventListener('blur', restart);
      document.removeEventListener('visibilitychange', restart);
    };
  }, [watch, entry?.eventId]);

  const curator = entry?.curator || {};
  return (
    <article ref={node} className={`curator-feed-entry${unread ? ' is-unread' : ''}`}>
      <p className="creator-update-meta">
        <span className="creator-kicker">{unread ? 'NEW RECOMMENDATION' : 'FROM YOUR CURATORS'}</span>
        <button type="button" className="creator-text-button" onClick={() => onOpenGuide?.(curator.id)}>{curator.title}</button>
        <span>{formatCommunityDate(entry?.publishedAt)}</span>
      </p>
      <RecommendationCard recommendation={entry?.recommendation} curator={curator} onOpenGame={onOpenGame}
        onOpenForum={onOpenForum} onError={onError} onReport={onReport ? () => onReport(entry) : null} />
      {unread && onRead ? (
        <button type="button" className="people-button secondary" disabled={marking} onClick={mark}>
          {marking ? 'Marking read…' : 'Mark recommendation read'}
        </button>
      ) : null}
    </article>
  );
}
