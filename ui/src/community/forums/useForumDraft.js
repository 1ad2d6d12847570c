// The composer's form: its fields, whether they differ from where the draft started, and the
// write tools' insertion at the caret (a code block, a quote), within the post's length limit.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLatest } from '../../view/useLatest.js';

const CODE_PLACEHOLDER = 'code or log excerpt';
const LIMIT_TEXT = 'That formatting would exceed the post character limit.';

function formOf(draft) {
  const source = draft.mode === 'edit-thread' ? draft.thread : draft.mode === 'edit-post' ? draft.post : null;
  const thread = draft.mode === 'edit-thread' ? draft.thread : null;
  return {
    title: String(thread?.title ?? ''),
    body: source ? String(source.body ?? '') : String(draft.quote ?? ''),
    projectId: String(thread?.projectId ?? draft.projectId ?? ''),
    kind: String(thread?.kind || 'discussion'),
    platform: String(thread?.platform ?? ''),
    versionLabel: String(thread?.versionLabel ?? ''),
  };
}

export function useForumDraft({ draft, limit, onDirty, apiRef, setError }) {
  const mode = draft.mode;
  const initial = useMemo(() => formOf(draft), [draft]);
  const baseline = useMemo(() => (mode === 'reply' ? { ...initial, body: '' } : initial), [initial, mode]);
  const [form, setForm] = useState(initial);
  const [preview, setPreview] = useState(false);
  const textArea = useRef(null);
  const dirty = JSON.stringify(form) !== JSON.stringify(baseline);

  const change = (field) => (event) => {
    const value = event.target.value;
    setForm((current) => ({ ...current, [field]: value }));
    onDirty?.(true);
  };

  const formRef = useLatest(form);
  const insert = useCallback((text, code = false) => {
    const area = preview ? null : textArea.current;
    const current = formRef.current;
    const start = area ? area.selectionStart : current.body.length;
    const stop = area ? area.selectionEnd : current.body.length;
    const inserted = code ? `\n\`\`\`\n${current.body.slice(start, stop) || CODE_PLACEHOLDER}\n\`\`\`\n` : text;
    const body = current.body.slice(0, start) + inserted + current.body.slice(stop);
    if (body.length > limit) {
      setError(LIMIT_TEXT);
      return;
    }
    const next = { ...current, body };
    formRef.current = next;
    setForm(next);
    setPreview(false);
    onDirty?.(true);
    const caret = start + inserted.length;
    requestAnimationFrame(() => {
      const node = textArea.current;
      if (!node) return;
      node.focus();
      node.setSelectionRange(caret, caret);
    });
  }, [limit, preview, onDirty, setError]);

  useEffect(() => {
    if (!apiRef) return undefined;
    apiRef.current = { quote: (text) => insert(text), focus: () => textArea.current?.focus() };
    return () => {
      apiRef.current = null;
    };
  }, [apiRef, insert]);

  return { form, dirty, change, insert, preview, setPreview, textArea };
}
