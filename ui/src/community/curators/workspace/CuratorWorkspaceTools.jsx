// The curator workspace's Branding, Team and Settings tools and its page confirmations. Branding
// and team come from the creators area (a guide lives on a creator workspace); the chosen picture
// is saved on the curator page itself.
import { useEffect, useRef, useState } from 'react';
import { hashCuratorChange } from '../../rules/canonicalJson.js';
import { BrandingMediaTool } from '../../workspace/BrandingMediaTool.jsx';
import { CreatorTeamTool } from '../../workspace/CreatorTeamTool.jsx';
import { CuratorConfirmDialog } from '../curatorChange.jsx';
import { languageName } from '../CuratorGuideView.jsx';
import { messageOf } from '../../kit/communityErrors.js';
import { listOf } from '../../kit/lists.js';

const CREATOR_TOOLS_NEEDED = 'Workspace and branding tools need an explicit Creator workspace connection in addition to Curators.';

export const PAGE_CONFIRMATIONS = {
  'page-submit': {
    title: 'Submit this exact page?', confirmLabel: 'Submit page for review',
    consent: 'I consent to publication of this exact curator identity, branding and ordered lists with their approved recommendations.',
  },
  credit: { title: 'Change your curator credit?' },
  'page-withdraw': { title: 'Withdraw this page submission?', text: 'This cancels the selected pending page review. An earlier approved public page is unchanged.' },
  'page-unpublish': {
    title: 'Unpublish this curator page?',
    text: 'This removes the public page. Your private drafts and follower rows remain. A new public page needs a fresh saved revision, consent and review.',
  },
  'page-archive': { title: 'Archive this curator guide?', text: 'The curator guide becomes unavailable. Drafts are kept. Archiving does not clear any moderation hold.' },
  'page-restore': {
    title: 'Restore this curator guide?',
    text: 'This restores the guide only if its existing publication consent and workspace permissions are still valid. A moderation hold remains in effect until staff resolves it.',
  },
};

function payloadOf({ action, revisions, credit }, id) {
  if (action === 'credit') return { spaceId: id, revision: credit.revision ?? 0, shareCredit: !credit.sharing };
  const payload = { spaceId: id, spaceRevision: revisions.spaceRevision, revision: revisions.revision };
  return action === 'page-submit' ? { ...payload, publicationConsent: true } : payload;
}

function PageSummary({ document }) {
  return (
    <blockquote className="curator-report-game">
      <strong>{document.title}</strong>
      {document.tagline ? <p>{document.tagline}</p> : null}
      {document.about ? <p className="creator-update-body">{document.about}</p> : null}
      <p>Address: /curators/{document.slug} · Language: {languageName(document.language)}</p>
      <p>{listOf(document.featured).length} featured picks · {listOf(document.series).length} named lists</p>
    </blockquote>
  );
}

export function PageConfirmation({ confirming, id, request, accountKey, active, setDirty, setPending, onSaved, onClose }) {
  const settings = PAGE_CONFIRMATIONS[confirming.action];
  let content = <p>{settings.text}</p>;
  if (confirming.action === 'page-submit') content = <PageSummary document={confirming.document} />;
  if (confirming.action === 'credit') {
    content = <p>{confirming.credit.sharing
      ? 'Your profile credit is removed from this curator guide. Team membership stays unchanged.'
      : 'Only your active public profile can appear on this curator guide. This consent is separate from Creator-page credits.'}</p>;
  }
  return (
    <CuratorConfirmDialog title={settings.title} confirmLabel={settings.confirmLabel} requireConsent={settings.consent || false}
      action={confirming.action} payload={payloadOf(confirming, id)} request={request} accountKey={accountKey} active={active}
      setDirty={setDirty} setPending={setPending} onSaved={onSaved} onClose={onClose}>
      {content}
    </CuratorConfirmDialog>
  );
}

/** The creator workspace record behind a guide, read while a creators-area tool is shown. */
function useCreatorRecord({ toolsRequest, id, original, shown, epoch, spaceRevision, reloads }) {
  const [creator, setCreator] = useState({ record: null, ready: false, error: '' });
  const seq = useRef(0);
  useEffect(() => {
    if (!shown) return undefined;
    const current = ++seq.current;
    toolsRequest('space', { id, view: 'manage' }).then((reply) => {
      if (current !== seq.current || (reply?.accountKey ?? null) !== original) return;
      setCreator({ record: reply?.workspace || null, ready: Boolean(reply?.workspace), error: '' });
    }).catch((failure) => {
      if (current === seq.current) setCreator({ record: null, ready: false, error: messageOf(failure) });
    });
    return () => {
      seq.current += 1;
    };
  }, [toolsRequest, id, original, shown, epoch, spaceRevision, reloads]);
  return creator;
}

export function CuratorWorkspaceTools({ tool, id, record, draft, request, toolsRequest, chooseImage, accountKey, original, readyView,
  mayEdit, profile, epoch, onChanged, onConnect, onProfileSetup, onConfirm, setDirty, setPending }) {
  const [reloads, setReloads] = useState(0);
  const creatorTool = tool === 'media' || tool === 'team';
  const creator = useCreatorRecord({ toolsRequest, id, original, shown: creatorTool, epoch, spaceRevision: record.spaceRevision, reloads });
  const owner = Boolean(record.isOwner);
  const credit = record.credit || {};

  if (tool === 'settings') {
    const mayRestore = profile?.status === 'active' && owner && record.ownerStatus === 'active' && record.spaceState === 'active' && !record.spaceHold;
    return (
      <section className="creator-settings" aria-label="Publication and privacy">
        <h2>Publication and privacy</h2>
        <p>Curator following and credits are separate from maintainer pages, project control and purchases.</p>
        {owner ? (
          <div className="creator-settings-options">
            {record.publicNumber ? (
              <button type="button" className="people-button secondary" disabled={!readyView} onClick={() => onConfirm('page-unpublish')}>
                Unpublish curator page
              </button>
            ) : null}
            {record.archived ? (
              <button type="button" className="people-button secondary" disabled={!readyView || !mayRestore} onClick={() => onConfirm('page-restore')}>
                Restore curator guide
              </button>
            ) : (
              <button type="button" className="people-button secondary" disabled={!readyView} onClick={() => onConfirm('page-archive')}>
                Archive curator guide
              </button>
            )}
          </div>
        ) : <p className="creator-muted">Only the current workspace owner controls page publication and archiving.</p>}
      </section>
    );
  }

  const creditBlock = tool === 'team' ? (
    <section className="creator-team-privacy" aria-label="Your curator profile credit">
      <h3>Your curator profile credit</h3>
      <p>{credit.sharing
        ? 'You opted into credit on this curator guide. It appears only while your profile is public and active.'
        : 'Your profile is not credited on this guide. Joining a workspace or choosing a Creator-page credit does not opt you in here.'}</p>
      <button type="button" className="people-button secondary" disabled={!readyView || (!credit.sharing && !(credit.eligible && mayEdit))}
        onClick={() => onConfirm('credit')}>
        {credit.sharing ? 'Remove my curator credit' : 'Show my curator credit'}
      </button>
      {!credit.eligible && !credit.sharing ? (
        <button type="button" className="people-button secondary" onClick={onProfileSetup}>Review your profile privacy</button>
      ) : null}
    </section>
  ) : null;

  if (!creator.ready) {
    return (
      <>
        {creditBlock}
        <div className="creator-empty">
          <p>{CREATOR_TOOLS_NEEDED}</p>
          {creator.error ? <p className="people-feedback error" role="alert">{creator.error}</p> : null}
          {creator.error && onConnect ? (
            <button type="button" className="people-button secondary" onClick={onConnect}>Review workspace connection</button>
          ) : null}
        </div>
      </>
    );
  }

  if (tool === 'team') {
    return (
      <>
        {creditBlock}
        <CreatorTeamTool request={toolsRequest} accountKey={accountKey} active={readyView} profile={profile} workspace={creator.record}
          epoch={epoch + reloads} onChanged={() => setReloads((value) => value + 1)} setDirty={setDirty} setPending={setPending} showCredits={false} />
      </>
    );
  }

  // The creators area's branding tool, with the picture choice saved on the curator page: the
  // page's language travels with the document it sends and hashes.
  const withLanguage = (payload) => (payload?.document ? { ...payload, document: { language: (record.document || draft).language, ...payload.document } } : payload);
  const workspace = {
    ...creator.record, id, revision: record.revision, draft: record.document || draft, document: record.document || draft,
    moderationHold: Boolean(record.moderationHold || record.spaceHold), state: record.archived ? 'archived' : record.spaceState,
    ownerActive: record.ownerStatus === 'active', draftStatus: record.draftStatus,
  };
  return (
    <BrandingMediaTool request={toolsRequest} chooseImage={chooseImage} accountKey={accountKey} active={readyView} profile={profile}
      workspace={workspace} epoch={epoch + reloads} onChanged={onChanged} setDirty={setDirty} setPending={setPending}
      documentRequest={(action, payload) => request(action, withLanguage(payload))} documentAction="page-save"
      documentHash={(action, payload) => hashCuratorChange(action, withLanguage(payload))} extraPayload={{ spaceRevision: record.spaceRevision }} />
  );
}
