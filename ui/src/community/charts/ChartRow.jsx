// One ranked project: rank, the project link (which stays in the page), its value, its movement
// and the disclosure with its data requirements and sources. Every service text is shown as text.
import { ExternalLink } from '../kit/ExternalLink.jsx';
import { ChartMovement } from './ChartMovement.jsx';
import { formatChartDate } from './chartFormat.js';

const text = (value) => (typeof value === 'string' ? value : '');
const joined = (...parts) => parts.filter(Boolean).join(' · ');

// The link's address is only for reading; a click opens the game or project page itself.
function projectAddress(project) {
  const url = text(project.url);
  return url.startsWith('/') && !url.startsWith('//') && !url.includes('\\') ? url : `/game/${encodeURIComponent(text(project.id))}`;
}

function ChartThumbnail({ src }) {
  if (!src) return <span className="chart-thumbnail chart-thumbnail-placeholder" aria-hidden="true" />;
  return <img className="chart-thumbnail" src={src} alt="" width="160" height="90" loading="lazy" decoding="async" />;
}

function ChartValue({ item, kind }) {
  if (kind === 'interest') {
    const days = typeof item.interest === 'number' ? item.interest.toLocaleString('en-GB') : '0';
    return <span className="chart-value"><strong>{days}</strong> browser-days</span>;
  }
  const release = item.release || {};
  return (
    <span className="chart-value">
      <strong>{text(release.tag)}</strong>
      <span>{formatChartDate(release.publishedAt)}</span>
      {release.prerelease ? <span className="chart-preview">Preview release</span> : null}
    </span>
  );
}

export function ChartRow({ item, kind, transformProject, LinkComponent, onOpenProject, onOpenForum }) {
  const project = transformProject(item.project);
  const id = text(project.id);
  const platforms = Array.isArray(project.platforms) ? project.platforms.filter((p) => typeof p === 'string').join(' / ') : '';
  const source = item.source || {};
  const release = item.release;
  const openProject = (event) => {
    event.preventDefault();
    onOpenProject(id);
  };
  const openForum = (event) => {
    event.preventDefault();
    onOpenForum(id);
  };
  return (
    <li className="chart-row">
      <span className="chart-rank" aria-label={`Rank ${item.rank}`}>{String(item.rank).padStart(2, '0')}</span>
      <LinkComponent className="chart-project" href={projectAddress(project)} onClick={openProject}>
        <ChartThumbnail src={text(project.thumbnail)} />
        <span className="chart-project-text">
          <strong>{text(project.title)}</strong>
          <span>{joined(text(project.genre), text(project.author))}</span>
          <span className="chart-project-status">{joined(text(project.status), platforms)}</span>
        </span>
      </LinkComponent>
      <ChartValue item={item} kind={kind} />
      <ChartMovement movement={item.movement} comparisonDay={item.comparisonDay} />
      <details className="chart-context">
        <summary>Original data and source</summary>
        {text(project.requirements) ? <p>{project.requirements}</p> : null}
        {source.retainedAfterFailedCheck ? <p>The last source check failed. This earlier successful observation was retained.</p> : null}
        {source.archived ? <p>The observed repository is archived.</p> : null}
        <p className="charts-actions">
          {release ? <ExternalLink href={text(release.url)}>Open this upstream release ↗</ExternalLink> : null}
          {text(project.repo) ? <ExternalLink href={project.repo}>Project source ↗</ExternalLink> : null}
          <a href={`/discussions?project=${encodeURIComponent(id)}`} onClick={openForum}>Support discussions ↗</a>
        </p>
      </details>
    </li>
  );
}
