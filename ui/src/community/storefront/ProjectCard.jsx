// A catalogue project on a storefront: its picture, status, title and requirements, a link to
// its source when the service names an https address, and its support discussions in the page.
import { ExternalLink, safeExternalUrl } from '../kit/ExternalLink.jsx';
import { sitePath, textOf } from './storefrontText.js';

// The card's address is only for reading; a click opens the game or project page itself.
function projectAddress(project) {
  const url = textOf(project.url);
  if (url.startsWith('/') && !url.startsWith('//') && !url.includes('\\')) return url;
  return safeExternalUrl(url) || `/game/${encodeURIComponent(textOf(project.id))}`;
}

export function ProjectCard({ project, onOpenGame, onOpenForum, onError }) {
  const id = textOf(project.id);
  const thumbnail = textOf(project.thumbnail);
  const requirements = textOf(project.requirements);
  const repo = textOf(project.repo);
  return (
    <article className="creator-project">
      <a className="creator-project-open" href={projectAddress(project)} onClick={sitePath(() => onOpenGame?.(id))}>
        {thumbnail ? (
          <img src={thumbnail} alt="" width="640" height="360" loading="lazy" />
        ) : <span className="creator-media-placeholder" aria-hidden="true" />}
        <span className="creator-kicker">{textOf(project.status)}</span>
        <strong>{textOf(project.title)}</strong>
        <span className="creator-muted">{textOf(project.subtitle)}</span>
      </a>
      {requirements ? <p className="creator-requirements">{requirements}</p> : null}
      <div className="creator-links">
        {repo ? (
          // An address that may not be opened shows as itself, as text.
          <ExternalLink href={repo} onError={onError}>{safeExternalUrl(repo) ? 'Project source ↗' : undefined}</ExternalLink>
        ) : null}
        <a href={`/discussions?project=${encodeURIComponent(id)}`} onClick={sitePath(() => onOpenForum?.(id))}>
          Support discussions ↗
        </a>
      </div>
    </article>
  );
}
