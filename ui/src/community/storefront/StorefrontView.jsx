// A creator storefront as the public sees it (or, in preview, as its team's draft): banner,
// heading with the follow block, about text, the verified line, featured projects, the project
// lists, every project and the team credits.
import { BrandingImage } from './BrandingImage.jsx';
import { ProjectCard } from './ProjectCard.jsx';
import { accentClass, countText, sitePath, textOf } from './storefrontText.js';
import { listOf } from '../kit/lists.js';

function ProjectGrid({ title, description, projects, ...actions }) {
  if (!projects.length) return null;
  return (
    <section className="creator-projects" aria-label={title}>
      <h3 className="creator-section-heading">{title}</h3>
      {description ? <p className="creator-muted">{description}</p> : null}
      <div className="creator-grid is-projects">
        {projects.map((project) => <ProjectCard key={project.id} project={project} {...actions} />)}
      </div>
    </section>
  );
}

export function StorefrontView({
  storefront, request, identityKey, onFollow, onReport, onOpenProfile, onOpenGame, onOpenForum, onError, preview = false,
}) {
  const source = storefront.document || {};
  const document = { ...source, title: textOf(source.title), tagline: textOf(source.tagline), about: textOf(source.about) };
  const projects = listOf(storefront.projects);
  const byId = new Map(projects.map((project) => [project.id, project]));
  const pick = (ids) => listOf(ids).map((id) => byId.get(id)).filter(Boolean);
  const cardActions = { onOpenGame, onOpenForum, onError };
  const team = storefront.kind === 'team';
  const colour = document.color;

  return (
    <section className={`creator-storefront ${accentClass(colour)}${preview ? ' is-preview' : ''}`}
      aria-label={preview ? 'Private storefront preview' : 'Creator storefront'}>
      {preview ? <p className="creator-preview-note">PRIVATE PREVIEW · This draft is visible only to your team.</p> : null}
      <BrandingImage assetId={document.bannerId} request={request} title={document.title} banner color={colour} identityKey={identityKey} />
      <div className="creator-storefront-heading">
        <BrandingImage assetId={document.logoId} request={request} title={document.title} color={colour} identityKey={identityKey} />
        <div>
          <p className="creator-kicker">{team ? 'Creator team' : 'Independent creator'}</p>
          <h2>{document.title}</h2>
          {document.tagline ? <p className="creator-muted">{document.tagline}</p> : null}
        </div>
        {preview ? null : (
          <div className="creator-follow">
            <button type="button" className={`people-button${storefront.following ? ' secondary' : ''}`} onClick={onFollow}>
              {storefront.following ? 'Following · unfollow' : 'Follow creator'}
            </button>
            <span>{countText(storefront.followers, 'follower')}</span>
          </div>
        )}
      </div>
      <div className="creator-storefront-content">
        {document.about ? (
          <section className="creator-about">
            <h3 className="creator-section-heading">From the creator</h3>
            <p>{document.about}</p>
          </section>
        ) : null}
        {preview ? null : (
          <p className="creator-verified">
            ✓ Project control reviewed · {projects.length} {projects.length === 1 ? 'associated project' : 'associated projects'}.
            {' '}Each project’s original game requirements still apply.
          </p>
        )}
        <ProjectGrid title="In the spotlight" projects={pick(document.featured)} {...cardActions} />
        {listOf(document.series).map((series) => (
          <ProjectGrid key={series.id} title={textOf(series.title)} description={textOf(series.description)} projects={pick(series.projects)} {...cardActions} />
        ))}
        <ProjectGrid title="All projects" projects={projects} {...cardActions} />
        {listOf(storefront.credits).length ? (
          <section className="creator-credits">
            <h3 className="creator-section-heading">Meet the team</h3>
            <ul>
              {storefront.credits.map((credit) => (
                <li key={textOf(credit.handle)}>
                  <a href={`/people?profile=${encodeURIComponent(textOf(credit.handle))}`} onClick={sitePath(() => onOpenProfile?.(textOf(credit.handle)))}>
                    {textOf(credit.displayName)} @{textOf(credit.handle)} · {textOf(credit.role)}
                  </a>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
        {preview ? null : (
          <>
            <p className="creator-footnote">
              Project control is reviewed separately from selling or distribution rights. Purchases and billing are not enabled.
            </p>
            <button type="button" className="people-button secondary" onClick={onReport}>Report storefront</button>
          </>
        )}
      </div>
    </section>
  );
}
