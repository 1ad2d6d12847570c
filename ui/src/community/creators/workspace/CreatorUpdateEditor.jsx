// Writing or editing a creator update as a private draft; publishing is a separate change.
import { useId, useState } from 'react';
import { CommunityDialog } from '../../kit/CommunityDialog.jsx';
import { useToolForm } from './useToolForm.js';

export const UPDATE_KINDS = [['announcement', 'Announcement'], ['update', 'Development update'], ['release', 'Release']];

export function CreatorUpdateEditor({ update, projects, workspace, hookInputs, onClose }) {
  const { change, closable, typed, close } = useToolForm(hookInputs, onClose);
  const start = update?.draft || {};
  const [title, setTitle] = useState(String(start.title ?? ''));
  const [kind, setKind] = useState(UPDATE_KINDS.some(([value]) => value === start.kind) ? start.kind : 'announcement');
  const [projectId, setProjectId] = useState(typeof start.projectId === 'string' ? start.projectId : '');
  const [body, setBody] = useState(String(start.body ?? ''));
  const ids = { title: useId(), kind: useId(), project: useId(), body: useId() };
  const submit = (event) => {
    event.preventDefault();
    change.run('update-save', {
      spaceId: workspace.id, title, body, kind, projectId, ...(update ? { updateId: update.id, revision: update.revision } : {}),
    });
  };
  return (
    <CommunityDialog title={update ? 'Edit creator update' : 'From your workshop'} onClose={close} canClose={closable}
      suspended={change.suspended}>
      <form onSubmit={submit}>
        <p>{update?.state === 'published'
          ? 'Save changes as a private edit. The published update stays unchanged until you explicitly publish again.'
          : 'Start with a private draft. Publication is a separate step.'}</p>
        <fieldset className="creator-dialog-fields" disabled={change.locked} hidden={!change.available}>
          <label htmlFor={ids.title}>Title</label>
          <input id={ids.title} required minLength={4} maxLength={140} value={title} onChange={typed(setTitle)} />
          <label htmlFor={ids.kind}>Update type</label>
          <select id={ids.kind} value={kind} onChange={typed(setKind)}>
            {UPDATE_KINDS.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
          </select>
          <label htmlFor={ids.project}>Project context</label>
          <select id={ids.project} value={projectId} onChange={typed(setProjectId)}>
            <option value="">Creator-wide update</option>
            {projects.map((project) => <option key={project.id} value={project.id}>{String(project.title || project.id)}</option>)}
          </select>
          <label htmlFor={ids.body}>Your update</label>
          <textarea id={ids.body} required minLength={20} maxLength={8000} rows={10} value={body} onChange={typed(setBody)} />
          <p className="creator-muted">Plain text · up to 8,000 characters. Project-specific updates require a current approved association when published.</p>
        </fieldset>
        {change.feedback}
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={!closable} onClick={close}>Cancel</button>
          <button type="submit" className="people-button" disabled={change.locked}>{change.busy ? 'Saving…' : 'Save private update'}</button>
        </div>
      </form>
    </CommunityDialog>
  );
}
