// The private working area of one creator storefront, or of a new one: the storefront draft with
// its preview and publication steps, and the sections for projects, updates, branding, the team
// and settings. Everything it loads and saves is bound to the account that opened it.
import { Suspense, lazy, useCallback, useEffect, useLayoutEffect, useReducer, useRef } from 'react';
import { ConfirmChangeDialog, useConfirmedChange } from '../../confirmed/index.js';
import { useCommunityLeaveGuard } from '../../kit/useCommunityLeaveGuard.jsx';
import { WorkspacePageSection } from './WorkspacePageSection.jsx';
import { WorkspaceSettings } from './WorkspaceSettings.jsx';
import { WORKSPACE_CONFIRMATIONS } from './workspaceConfirmations.js';
import { pageEditable } from './creatorWorkspaceRules.js';
import { CreatorWorkspaceHeading } from './CreatorWorkspaceHeading.jsx';
import { useWorkspaceLoad } from './useWorkspaceLoad.js';
import { initialWorkspaceState, workspaceReducer } from './workspaceState.js';
import '../../styles/creatorWorkspace.css';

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
export function CreatorWorkspace({
  request, chooseImage, id, create = false, accountKey, originalAccount, epoch, active, profile, setDirty, setPending,
  onBack, onCreated, onOpenStorefront, onOpenGame, onOpenForum, onOpenProfile,
}) {
  const creating = Boolean(create) && !id;
  const [state, dispatch] = useReducer(workspaceReducer, creating, initialWorkspaceState);
  const { workspace, projects, draft, kind, teamConsent, section, loading, ready, error, notice, dirty, confirming, preview,
    conflict, reloads } = state;
  const set = useCallback((fields) => dispatch({ type: 'set', fields }), []);
  const setNotice = useCallback((text) => set({ notice: text }), [set]);
  const original = useRef(originalAccount ?? accountKey).current;
  const captured = useRef(null);
  const sequence = useRef(0);
  const forceNext = useRef(false);
  // Whether the draft holds unsaved text, for a section change that the guard lets through later.
  const dirtyNow = useRef(dirty);
  useLayoutEffect(() => {
    dirtyNow.current = dirty;
  }, [dirty]);
  const { guard: sectionGuard, setDirty: setSectionDirty, setPending: setSectionPending, dialog: sectionDialog } =
    useCommunityLeaveGuard(null, setNotice, SECTION_GUARD);
  const usable = Boolean(active) && accountKey === original;

  // The screen's guard and the sections' guard both hear about unsaved text and running changes.
  const markDirty = useCallback((value) => {
    set({ dirty: Boolean(value) });
    setSectionDirty(value);
    setDirty?.(value);
  }, [set, setSectionDirty, setDirty]);
  const markPending = useCallback((value) => {
    setSectionPending(value);
    setPending?.(value);
  }, [setSectionPending, setPending]);
  useEffect(() => () => {
    setDirty?.(false);
    setPending?.(false);
  }, [setDirty, setPending]);

  useWorkspaceLoad({ usable, request, creating, id, original, refs: { forceNext, sequence }, epoch, reloads, dispatch });

  const reload = (forced) => {
    forceNext.current = forced;
    dispatch({ type: 'reload' });
  };

  const onPageSaved = (reply) => {
    markDirty(false);
    setNotice('Private draft saved.');
    if (creating) {
      onCreated?.(reply?.spaceId);
      return;
    }
    set({ base: null });
    reload(true);
  };
  // Only the first load holds the form: the reloads that follow every snapshot must not turn a
  // save they overlap into an unconfirmed one.
  const page = useConfirmedChange({
    request, accountKey, active: usable && ready && (creating || Boolean(workspace)), onSaved: onPageSaved,
    setPending: markPending, setDirty: markDirty,
  });

  const changed = () => {
    set({ confirming: null });
    markDirty(false);
    set({ base: null });
    setNotice('Workspace updated.');
    reload(false);
  };

  const editDraft = (changes) => {
    dispatch({ type: 'edit', changes });
    markDirty(true);
  };
  const save = () => {
    if (creating) {
      page.run('space-create', { kind, document: draft, ...(kind === 'team' ? { shareTeamIdentity: teamConsent } : {}) });
    } else {
      page.run('space-save', { spaceId: workspace.id, revision: state.base?.revision, document: draft });
    }
  };
  const discard = () => sectionGuard(() => {
    markDirty(false);
    reload(true);
  });
  const openSection = (next) => sectionGuard(() => {
    const hadText = dirtyNow.current && section === 'page';
    markDirty(false);
    set({ preview: false, section: next });
    // Leaving the page with unsaved text discards it: the editor shows the saved draft again.
    if (hadText) reload(true);
  });
  const confirm = (action) => {
    captured.current = workspace?.revision;
    set({ confirming: action });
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
      <CreatorWorkspaceHeading creating={creating} workspace={workspace} loading={loading} ready={ready} title={title} held={held}
        error={error} notice={notice} section={section} onBack={onBack} onOpenStorefront={onOpenStorefront} onRetry={() => reload(false)}
        onSection={openSection} />
      {!creating && !workspace && loading ? <p className="creator-muted" role="status">Opening private workspace…</p> : null}
      {section === 'page' ? (
        <WorkspacePageSection creating={creating} workspace={workspace} draft={draft} onDraft={editDraft} kind={kind} onKind={(value) => set({ kind: value })}
          teamConsent={teamConsent} onTeamConsent={(value) => set({ teamConsent: value })} projects={projects} ready={ready} editable={editable}
          conflict={conflict} onDiscard={discard} change={page} onSave={save} dirty={dirty} preview={preview} onPreview={(value) => set({ preview: value })}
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
          requireConsent={confirmation.consent || false} onClose={() => set({ confirming: null })}
          payload={{ spaceId: workspace?.id, revision: captured.current, ...confirmation.extra }}
          request={request} accountKey={accountKey} active={toolsActive} onSaved={changed} setPending={markPending} setDirty={markDirty}>
          <p>{confirmation.text}</p>
        </ConfirmChangeDialog>
      ) : null}
      {sectionDialog}
    </div>
  );
}
