// The private working area of one creator storefront, or of a new one: the storefront draft with
// its preview and publication steps, and the sections for projects, updates, branding, the team
// and settings. Everything it loads and saves is bound to the account that opened it.
import { Suspense, lazy, useCallback, useEffect, useRef, useState } from 'react';
import { ConfirmChangeDialog, useConfirmedChange } from '../../confirmed/index.js';
import { useCommunityLeaveGuard } from '../../kit/useCommunityLeaveGuard.jsx';
import { emptyStorefrontDocument } from '../../rules/documentRules.js';
import { WorkspacePageSection } from './WorkspacePageSection.jsx';
import { WorkspaceSettings } from './WorkspaceSettings.jsx';
import { WORKSPACE_CONFIRMATIONS } from './workspaceConfirmations.js';
import { adoptLoadedWorkspace, pageEditable } from './workspaceRules.js';
import '../../styles/creatorWorkspace.css';
import { messageOf } from '../../kit/communityErrors.js';

const tool = (name) => lazy(() => import('./workspaceTools.js').then((tools) => ({ default: tools[name] })));
const TOOLS = {
  projects: tool('ProjectClaimsTool'),
  updates: tool('CreatorUpdatesTool'),
  media: tool('BrandingMediaTool'),
  team: tool('CreatorTeamTool'),
};
const SECTION_GUARD = {
  title: 'Keep your workspace draft?',
  text: 'This section has unsaved changes or an unconfirmed action. Keep editing, or discard it before changing sections.',
};
const ACCOUNT_CHANGED = 'Your account changed. Reconnect the original account.';
const capitalised = (text) => (text ? text[0].toUpperCase() + text.slice(1) : '');

function sectionsOf(workspace) {
  return [
    ['page', 'Page'], ['projects', 'Projects'], ['updates', 'Updates'], ['media', 'Media'],
    ...(workspace?.kind === 'team' ? [['team', 'Team']] : []), ['settings', 'Settings'],
  ];
}

function statusLine({ creating, workspace, loading }) {
  if (creating) return 'Start privately. Publish when your page and project control are reviewed.';
  if (workspace) {
    const publication = workspace.isPublic ? ` · Public revision ${workspace.publicNumber}` : ' · Not public';
    return `Draft ${workspace.draftNumber} · ${workspace.draftStatus}${publication}`;
  }
  return loading ? 'Checking workspace access…' : 'Your draft stays in this window while access is unavailable.';
}

export function CreatorWorkspace({
  request, chooseImage, id, create = false, accountKey, originalAccount, epoch, active, profile, setDirty, setPending,
  onBack, onCreated, onOpenStorefront, onOpenGame, onOpenForum, onOpenProfile,
}) {
  const creating = Boolean(create) && !id;
  const [workspace, setWorkspace] = useState(null);
  const [projects, setProjects] = useState([]);
  const [draft, setDraft] = useState(emptyStorefrontDocument);
  const [kind, setKind] = useState('individual');
  const [teamConsent, setTeamConsent] = useState(false);
  const [section, setSection] = useState('page');
  const [loading, setLoading] = useState(!creating);
  const [ready, setReady] = useState(creating);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [dirty, setDirtyState] = useState(false);
  const [confirming, setConfirming] = useState(null);
  const [preview, setPreview] = useState(false);
  const [conflict, setConflict] = useState(false);
  const [reloads, setReloads] = useState(0);
  const original = useRef(originalAccount ?? accountKey).current;
  const base = useRef(null);
  const captured = useRef(null);
  const sequence = useRef(0);
  const forceNext = useRef(false);
  const editor = useRef({});
  editor.current = { draft, dirty, conflict };
  const { guard: sectionGuard, setDirty: setSectionDirty, setPending: setSectionPending, dialog: sectionDialog } =
    useCommunityLeaveGuard(null, setNotice, SECTION_GUARD);
  const usable = Boolean(active) && accountKey === original;

  // The screen's guard and the sections' guard both hear about unsaved text and running changes.
  const markDirty = useCallback((value) => {
    setDirtyState(Boolean(value));
    setSectionDirty(value);
    setDirty?.(value);
  }, [setSectionDirty, setDirty]);
  const markPending = useCallback((value) => {
    setSectionPending(value);
    setPending?.(value);
  }, [setSectionPending, setPending]);
  useEffect(() => () => {
    setDirty?.(false);
    setPending?.(false);
  }, [setDirty, setPending]);

  const load = useCallback(async () => {
    if (!usable) return;
    const forced = forceNext.current;
    forceNext.current = false;
    const mine = ++sequence.current;
    setLoading(true);
    setError('');
    try {
      const [projectReply, spaceReply] = await Promise.all([
        request('projects'), creating ? null : request('space', { id, view: 'manage' }),
      ]);
      if (mine !== sequence.current) return;
      if (projectReply?.accountKey !== original || (spaceReply && spaceReply.accountKey !== original)) throw new Error(ACCOUNT_CHANGED);
      setProjects(Array.isArray(projectReply.items) ? projectReply.items.filter((item) => typeof item?.id === 'string') : []);
      setReady(true);
      if (!spaceReply) return;
      const loaded = spaceReply.workspace && typeof spaceReply.workspace === 'object' ? spaceReply.workspace : {};
      const next = adoptLoadedWorkspace({ base: base.current, forced, ...editor.current }, loaded);
      setWorkspace(loaded);
      base.current = next.base;
      setDraft(next.draft);
      setConflict(next.conflict);
    } catch (failure) {
      if (mine !== sequence.current) return;
      setError(messageOf(failure));
      setReady(false);
    } finally {
      if (mine === sequence.current) setLoading(false);
    }
  }, [usable, request, creating, id, original]);

  useEffect(() => {
    load();
    return () => {
      sequence.current += 1;
    };
  }, [load, reloads, epoch]);

  const reload = (forced) => {
    forceNext.current = forced;
    setReloads((count) => count + 1);
  };

  const onPageSaved = (reply) => {
    markDirty(false);
    setNotice('Private draft saved.');
    if (creating) {
      onCreated?.(reply?.spaceId);
      return;
    }
    base.current = null;
    reload(true);
  };
  // Only the first load holds the form: the reloads that follow every snapshot must not turn a
  // save they overlap into an unconfirmed one.
  const page = useConfirmedChange({
    request, accountKey, active: usable && ready && (creating || Boolean(workspace)), onSaved: onPageSaved,
    setPending: markPending, setDirty: markDirty,
  });

  const changed = () => {
    setConfirming(null);
    markDirty(false);
    base.current = null;
    setNotice('Workspace updated.');
    reload(false);
  };

  const editDraft = (changes) => {
    setDraft((current) => ({ ...current, ...changes }));
    markDirty(true);
  };
  const save = () => {
    if (creating) {
      page.run('space-create', { kind, document: draft, ...(kind === 'team' ? { shareTeamIdentity: teamConsent } : {}) });
    } else {
      page.run('space-save', { spaceId: workspace.id, revision: base.current?.revision, document: draft });
    }
  };
  const discard = () => sectionGuard(() => {
    markDirty(false);
    reload(true);
  });
  const openSection = (next) => sectionGuard(() => {
    const hadText = editor.current.dirty && section === 'page';
    markDirty(false);
    setPreview(false);
    setSection(next);
    // Leaving the page with unsaved text discards it: the editor shows the saved draft again.
    if (hadText) reload(true);
  });
  const confirm = (action) => {
    captured.current = workspace?.revision;
    setConfirming(action);
  };

  const editable = pageEditable({ locked: page.locked, conflict, profile, creating, workspace });
  const held = Boolean(workspace?.moderationHold);
  const canPublish = usable && !dirty && !page.busy && !page.uncertain && workspace?.state === 'active' && !held;
  const toolsActive = usable && ready && Boolean(workspace);
  const epochText = `${reloads}:${epoch}`;
  const Tool = TOOLS[section];
  const confirmation = confirming ? WORKSPACE_CONFIRMATIONS[confirming] : null;
  const title = creating ? 'A home for your projects.'
    : workspace ? String(workspace.draft?.title ?? '') : error ? 'Workspace unavailable' : 'Opening workspace…';

  return (
    <div className="creator-workspace">
      <div className="creator-workspace-toolbar">
        <button type="button" className="creator-back creator-text-button" onClick={onBack}>← Your workspaces</button>
        {workspace?.isPublic ? (
          <button type="button" className="creator-text-button" onClick={() => onOpenStorefront?.(workspace.id)}>View public page →</button>
        ) : null}
      </div>
      <header className="creator-workspace-heading">
        <p className="creator-kicker">
          {creating ? 'START SOMETHING' : `${capitalised(workspace?.kind) || 'Creator'} workspace · ${workspace?.role || 'Checking access'}`}
        </p>
        <h2>{title}</h2>
        <p className="creator-muted">{statusLine({ creating, workspace, loading })}</p>
      </header>
      {held ? (
        <p className="creator-site-note">This workspace is hidden for moderation. You can withdraw publication, remove your public credit or leave a team. Restoring an archive does not lift the hold.</p>
      ) : null}
      {workspace?.reviewNote ? (
        <div className="creator-site-note"><h3>Review note</h3><p className="creator-lines">{String(workspace.reviewNote)}</p></div>
      ) : null}
      {error ? (
        <div className="people-feedback error" role="alert">
          <p>{error}</p>
          <button type="button" className="people-button secondary" onClick={() => reload(false)}>Retry workspace</button>
        </div>
      ) : null}
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {creating ? null : (
        <nav className="creator-subtabs" aria-label="Workspace sections">
          {sectionsOf(workspace).map(([key, label]) => (
            <button key={key} type="button" disabled={!ready} aria-current={section === key ? 'page' : undefined}
              onClick={() => section !== key && openSection(key)}>{label}</button>
          ))}
        </nav>
      )}
      {!creating && !workspace && loading ? <p className="creator-muted" role="status">Opening private workspace…</p> : null}
      {section === 'page' ? (
        <WorkspacePageSection creating={creating} workspace={workspace} draft={draft} onDraft={editDraft} kind={kind} onKind={setKind}
          teamConsent={teamConsent} onTeamConsent={setTeamConsent} projects={projects} ready={ready} editable={editable}
          conflict={conflict} onDiscard={discard} change={page} onSave={save} dirty={dirty} preview={preview} onPreview={setPreview}
          canPublish={canPublish} onPublication={confirm} request={request} accountKey={accountKey} />
      ) : null}
      {section === 'settings' ? <WorkspaceSettings workspace={workspace} disabled={!toolsActive} onConfirm={confirm} /> : null}
      {Tool && workspace ? (
        <Suspense fallback={<p className="creator-muted" role="status">Opening workspace tools…</p>}>
          <Tool request={request} chooseImage={chooseImage} accountKey={accountKey} active={toolsActive} workspace={workspace}
            profile={profile} projects={projects} epoch={epochText} onChanged={changed} setDirty={markDirty} setPending={markPending}
            onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} />
        </Suspense>
      ) : null}
      {confirmation ? (
        <ConfirmChangeDialog title={confirmation.title} action={confirming} confirmLabel={confirmation.confirmLabel}
          requireConsent={confirmation.consent || false} onClose={() => setConfirming(null)}
          payload={{ spaceId: workspace?.id, revision: captured.current, ...confirmation.extra }}
          request={request} accountKey={accountKey} active={toolsActive} onSaved={changed} setPending={markPending} setDirty={markDirty}>
          <p>{confirmation.text}</p>
        </ConfirmChangeDialog>
      ) : null}
      {sectionDialog}
    </div>
  );
}
