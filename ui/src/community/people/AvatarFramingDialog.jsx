// Frames a picked picture in a square before it is saved as the avatar.
import { CommunityDialog } from '../kit/CommunityDialog.jsx';

export const UNDECODABLE_IMAGE = 'That image could not be decoded. Choose a static PNG, JPEG or WebP.';

export function AvatarFramingDialog({ avatar, setAvatar, error, saving, onSave, onClose, onUndecodable }) {
  const slider = (key, label) => (
    <label className="people-slider">
      <span>{label}</span>
      <input type="range" min={0} max={100} value={avatar[key]} disabled={saving}
        onChange={(event) => setAvatar({ ...avatar, [key]: Number(event.target.value) })} />
    </label>
  );
  return (
    <CommunityDialog title="Frame your avatar" onClose={onClose} canClose={!saving}>
      <p>Move the artwork into a square frame. Your original file is kept intact.</p>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      <div className="people-crop">
        <img src={avatar.dataUrl} alt="Avatar crop preview" style={{ objectPosition: `${avatar.cropX}% ${avatar.cropY}%` }}
          onError={onUndecodable} />
      </div>
      {slider('cropX', 'Horizontal position')}
      {slider('cropY', 'Vertical position')}
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" disabled={saving} onClick={onClose}>Cancel crop</button>
        <button type="button" className="people-button" disabled={saving} onClick={onSave}>Save avatar</button>
      </div>
    </CommunityDialog>
  );
}
