// The buttons under the opening post and under each reply, by what the reader may do there.
export function threadActions(thread, busy, { quote, compose, guard, closeComposer, setModal, act, report }) {
  const active = thread.status === 'active';
  return [
    { label: 'Quote', onClick: () => quote(thread), disabled: busy || !thread.mayReply },
    ...(thread.mayEdit ? [{ label: 'Edit discussion', onClick: () => compose('edit-thread'), disabled: busy }] : []),
    ...(thread.mayDelete ? [{ label: 'Delete discussion', disabled: busy, onClick: () => guard(() => {
      closeComposer();
      setModal({ kind: 'delete-thread' });
    }) }] : []),
    ...(thread.mayResolve ? [{ label: thread.resolved ? 'Reopen question' : 'Mark resolved', disabled: busy,
      onClick: () => act('resolve', { threadId: thread.id, revision: thread.revision, resolved: !thread.resolved },
        thread.resolved ? 'Question reopened.' : 'Question marked resolved.') }] : []),
    ...(!thread.author?.isSelf && active ? [{ label: 'Report', disabled: busy, onClick: () => report('thread', thread.id) }] : []),
  ];
}

export function replyActions(thread, post, busy, { quote, compose, setModal, act, report }) {
  if (post.status !== 'active') return [];
  return [
    ...(thread.mayReply ? [{ label: 'Quote', onClick: () => quote(post), disabled: busy }] : []),
    ...(post.mayEdit ? [{ label: 'Edit reply', onClick: () => compose('edit-post', post), disabled: busy }] : []),
    ...(post.mayDelete ? [{ label: 'Delete reply', onClick: () => setModal({ kind: 'delete-post', post }), disabled: busy }] : []),
    ...(thread.mayResolve && thread.acceptedPostId !== post.id ? [{ label: 'Mark as answer', disabled: busy,
      onClick: () => act('resolve', { threadId: thread.id, revision: thread.revision, resolved: true, postId: post.id },
        'Reply marked as the answer.') }] : []),
    ...(!post.author?.isSelf ? [{ label: 'Report reply', onClick: () => report('post', post.id), disabled: busy }] : []),
  ];
}
