// The administrators' queue of profile reports and their decisions.
import { useState } from 'react';
import { recordsOf } from '../kit/lists.js';

export function usePeopleModeration({ request, setBusy, setError, load }) {
  const [moderation, setModeration] = useState(null);
  const [moderationError, setModerationError] = useState('');
  const openModeration = async () => {
    setBusy(true);
    setError('');
    try {
      const reply = await request('moderation');
      setModerationError('');
      setModeration(recordsOf(reply?.items));
    } catch (failure) {
      setError(failure.message);
    } finally {
      setBusy(false);
    }
  };
  const decide = async (item, decision) => {
    setBusy(true);
    setModerationError('');
    try {
      await request('moderate', { id: item.id, decision });
      const reply = await request('moderation');
      setModeration(recordsOf(reply?.items));
      load();
    } catch (failure) {
      setModerationError(`Moderation was not saved: ${failure.message}`);
    } finally {
      setBusy(false);
    }
  };
  return { moderation, moderationError, openModeration, decide, closeModeration: () => setModeration(null) };
}
