// Writing or editing a creator update as a private draft; publishing is a separate change.
import { useId, useState } from 'react';
import { ToolFormDialog, useToolForm } from '../../workspace/ToolFormDialog.jsx';

export const UPDATE_KINDS = [['announcement', 'Announcement'], ['update', 'Development update'], ['release', 'Release']];

export function CreatorUpdateEditor({ update, projects, workspace, hookInputs, onClose }) {
  const form = useToolForm(hookInputs, onClose);
  const { change, typed } = form;
  const start = update?.draft || {};
  const [title, setTitle] = useState(String(start.title ?? ''));
  const [kind, setKind] = useState(UPDATE_KINDS.some(([value]) => value === start.kind) ? start.kind : 'announcement');
  const [projectId, setProjectId] = useState(typeof start.projectId === 'string' ? start.projectId : '');
  const [body, setBody] = useState(String(start.body ?? ''));
  const ids = { title: useId(), kind: useId(), project: useId(), body: useId() };
  const submit = () => change.run('update-save', {
    spaceId: workspace.id, title, body, kind, projectId, ...(update ? { updateId: update.id, revision: update.revision } : {}),
  });
  const intro = update?.state === 'published'
    ? 'Save changes as a private edit. The published update stays unchanged until you explicitly publish again.'
    : 'Start with a private draft. Publication is a separate step.';
  return (
    <ToolFormDialog title={update ? 'Edit creator update' : 'From your workshop'} form={form} intro={<p>{intro}</p>}
      submitLabel="Save private update" busyLabel="Saving…" onSubmit={submit}>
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
    </ToolFormDialog>
  );
}
