// Saving the member's own profile: the fields together against the service's revision, the
// avatar on its own as soon as it is framed. A failed save keeps the draft; a conflict offers the
// latest saved profile, whose revision the draft can adopt.
import { useEffect, useRef, useState } from 'react';
import { messageOf } from '../kit/communityErrors.js';
import { isPickedImageDataUrl } from '../kit/avatars.js';
import { UNDECODABLE_IMAGE } from './AvatarFramingDialog.jsx';

// A conflict with a save made elsewhere shows in the service's sentence.
const mentionsConflict = (message) => /changed|revision/i.test(message);
const savedProfile = (reply) => (reply?.profile && typeof reply.profile === 'object' ? reply.profile : null);

export function useProfileSaving({ profile, accountKey, connected, allowed, request, chooseImage, draft, setDraft, setBaseline, onDirty,
  onAvatarSaved, onSaved }) {
  const [saved, setSaved] = useState(profile || null);
  const [avatar, setAvatar] = useState(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [showReview, setShowReview] = useState(false);
  const [latest, setLatest] = useState(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const takeRevision = (revision) => {
    setDraft((current) => ({ ...current, revision }));
    setBaseline((current) => ({ ...current, revision }));
  };

  const pick = async () => {
    setError('');
    try {
      const picked = await chooseImage();
      if (picked === null || picked === undefined) return;
      if (!isPickedImageDataUrl(picked)) {
        setError(UNDECODABLE_IMAGE);
        return;
      }
      setAvatar({ dataUrl: picked, cropX: 50, cropY: 50 });
    } catch (failure) {
      setError(messageOf(failure));
    }
  };

  const saveAvatar = async (remove) => {
    if (!connected || !allowed) {
      setError('Review the connected account before changing its avatar.');
      return;
    }
    setSaving(true);
    setError('');
    const change = remove ? { remove: true } : { image: avatar.dataUrl, cropX: avatar.cropX, cropY: avatar.cropY };
    try {
      const reply = await request('avatar', { ...change, revision: draft.revision, accountKey });
      const next = savedProfile(reply);
      if (!mounted.current || !next) return;
      setSaved(next);
      onAvatarSaved?.(next);
      if (Number.isInteger(next.revision)) takeRevision(next.revision);
      setAvatar(null);
    } catch (failure) {
      if (!mounted.current) return;
      setError(failure.message);
      if (mentionsConflict(failure.message)) setShowReview(true);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const save = async (event) => {
    event.preventDefault();
    if (saving || !event.currentTarget.checkValidity()) return;
    if (!connected || !allowed) {
      setError('Review the connected account before saving this draft.');
      return;
    }
    setSaving(true);
    setError('');
    const sent = draft;
    try {
      const reply = await request('profile', { ...sent, accountKey });
      if (!mounted.current) return;
      setBaseline(sent);
      onDirty?.(false);
      onSaved?.(savedProfile(reply) || { ...saved, ...sent });
    } catch (failure) {
      if (!mounted.current) return;
      setError(`${failure.message} Your current draft is still here.`);
      if (mentionsConflict(failure.message)) setShowReview(true);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const reviewLatest = async () => {
    setSaving(true);
    try {
      const reply = await request('snapshot');
      const own = savedProfile(reply);
      if (!own) throw new Error('Your profile is unavailable. Reconnect and try again.');
      if (mounted.current) setLatest(own);
    } catch (failure) {
      if (mounted.current) setError(failure.message);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };
  const adoptLatest = () => {
    if (Number.isInteger(latest.revision)) takeRevision(latest.revision);
    setSaved(latest);
    onAvatarSaved?.(latest);
    setLatest(null);
    setShowReview(false);
    setError('');
  };

  return { saved, avatar, setAvatar, saving, error, setError, showReview, latest, setLatest, pick, saveAvatar, save, reviewLatest,
    adoptLatest };
}
