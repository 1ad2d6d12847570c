// One published recommendation: the project with its picture, the verdict, the curator's words,
// the disclosure and testing statement, and links out. Site links open inside the app; links to
// elsewhere go through the kit's link, so only https addresses ever open.
import { ExternalLink, safeExternalUrl } from '../kit/ExternalLink.jsx';
import { VERDICT_LABELS, DISCLOSURE_LABELS } from '../rules/documentRules.js';
import { formatCommunityDate, sitePath } from '../storefront/storefrontText.js';

export function verdictLabel(verdict) {
  return VERDICT_LABELS[verdict] || VERDICT_LABELS.informational;
}

export function VerdictBadge({ verdict }) {
  const known = Object.hasOwn(VERDICT_LABELS, verdict) ? verdict : 'informational';
  return <span className={`curator-verdict ${known}`}>{verdictLabel(known)}</span>;
}

export function testingText(document) {
  return document?.testing === 'tested' && document?.testedVersion
    ? `Reported test version: ${document.testedVersion}` : 'Not tested by this curator';
}

export function ProjectPicture({ project, width = 640, height = 360 }) {
  return project?.thumbnail ? (
    <img className="creator-image" src={project.thumbnail} alt="" width={width} height={height} loading="lazy" />
  ) : (
    <span className="creator-media-placeholder" aria-hidden="true" />
  );
}

export function RecommendationCard({ recommendation, curator, onOpenGame, onOpenForum, onReport, featured = false, onError }) {
  const project = recommendation?.project || {};
  const document = recommendation?.document || {};
  const projectId = project.id || recommendation?.projectId || '';
  const title = project.title || projectId;
  const open = () => onOpenGame?.(projectId);
  const face = (
    <>
      <ProjectPicture project={project} />
      <span className="creator-kicker">{featured ? 'FEATURED PICK · ' : ''}{project.status || ''}</span>
      <strong>{title}</strong>
      {project.subtitle ? <span>{project.subtitle}</span> : null}
    </>
  );
  const url = safeExternalUrl(project.url);
  return (
    <article className="curator-recommendation">
      {url ? <a className="curator-game" href={url} onClick={sitePath(open)}>{face}</a>
        : <button type="button" className="curator-game creator-text-button" onClick={open}>{face}</button>}
      <div className="curator-review-copy">
        <VerdictBadge verdict={document.verdict} />
        {curator?.title ? <p className="curator-attribution">From {curator.title}</p> : null}
        <p className="curator-body creator-update-body">{document.body}</p>
        <dl className="curator-review-facts">
          <dt>Disclosure</dt>
          <dd>{DISCLOSURE_LABELS[document.disclosure] || ''}</dd>
          <dt>Testing</dt>
          <dd>{testingText(document)}</dd>
        </dl>
        {project.requirements ? <p className="creator-requirements">{project.requirements}</p> : null}
        <p className="creator-links">
          {document.fullReviewUrl ? <ExternalLink href={document.fullReviewUrl} onError={onError}>Read full review ↗</ExternalLink> : null}
          {project.repo ? <ExternalLink href={project.repo} onError={onError}>Project source ↗</ExternalLink> : null}
          <a href={`/discussions?project=${encodeURIComponent(projectId)}`} onClick={sitePath(() => onOpenForum?.(projectId))}>
            Support discussions ↗
          </a>
          {onReport ? (
            <button type="button" className="creator-text-button" aria-label={`Report recommendation for ${title}`} onClick={onReport}>
              Report
            </button>
          ) : null}
        </p>
        {recommendation?.updatedAt ? <p className="creator-muted">Published {formatCommunityDate(recommendation.updatedAt)}</p> : null}
      </div>
    </article>
  );
}
