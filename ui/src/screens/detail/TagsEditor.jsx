import { memo, useEffect, useRef, useState } from 'react';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { parseTagList } from '../../data/tags.js';
import { focusFieldFrom } from '../../view/focusField.js';

const MAX_TAGS = 12;
const MAX_TAG_LENGTH = 24;

/** Personal tags of one game: typed as a comma list, saved as a list. */
export const TagsEditor = memo(function TagsEditor({ game }) {
  const app = useViewPart((view) => ({ saved: view.gamePrefs(game.id).tags.join(', '), busy: view.busy }));
  const actions = useActions();
  const { saved } = app;
  const [text, setText] = useState(saved);
  const [alert, setAlert] = useState('');
  const field = useRef(null);
  useEffect(() => setText(saved), [saved]);
  const parsed = parseTagList(text);
  const changed = parsed.join(', ') !== saved;
  let status = 'Up to 12 personal tags';
  if (changed) status = 'Unsaved changes';
  else if (parsed.length) status = `${parsed.length}/12 tags`;
  const save = async (event) => {
    event.preventDefault();
    if (parsed.length > MAX_TAGS || parsed.some((tag) => tag.length > MAX_TAG_LENGTH)) {
      setAlert('Use up to 12 tags, with 24 characters each.');
      return;
    }
    setAlert('');
    focusFieldFrom(event.nativeEvent.submitter, field.current);
    if (await actions.updatePreference(game.id, { tags: parsed })) actions.setNotice('Tags saved on this computer.');
  };
  return (
    <form className="tags-editor" onSubmit={save}>
      <label htmlFor="game-tags">Personal tags</label>
      <input
        ref={field}
        id="game-tags"
        type="text"
        aria-label={`Tags for ${game.title}`}
        placeholder="Couch night, Next up"
        maxLength={310}
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <small>Separate with commas. Save to update your shelf search.</small>
      {parsed.length ? (
        <div className="tag-chips">
          {parsed.map((tag) => (
            <button
              key={tag.toLowerCase()}
              type="button"
              aria-label={`Remove tag ${tag}`}
              onClick={() => setText(parsed.filter((t) => t !== tag).join(', '))}
            >
              {tag} <Icon name="close" />
            </button>
          ))}
        </div>
      ) : null}
      {alert ? <p className="feedback error" role="alert">{alert}</p> : null}
      <div className="tags-foot">
        <span role="status" aria-live="polite">{status}</span>
        <button type="submit" className="text-button" disabled={Boolean(app.busy) || !changed}>
          Save tags
        </button>
      </div>
    </form>
  );
});
