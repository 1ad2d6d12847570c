// The Media section of a creator workspace (and the curators' Branding section): a chosen picture
// is framed and uploaded privately, then attached to the saved draft in a separate change. The
// library lists what was uploaded, where it is used, and removes what is not.
import { useState } from 'react';
import { ConfirmChangeDialog, useConfirmedChange } from '../confirmed/index.js';
import { isPickedImageDataUrl } from '../kit/avatars.js';
import { BrandingImage } from '../storefront/index.js';
import { toolChangeInputs } from './ToolFormDialog.jsx';
import { useToolList } from './useToolList.js';
import { BRANDING_SLOTS, brandingAssetLine, draftFromService, statusClass, withBranding, workspaceOpen } from './workspaceRules.js';
import { messageOf } from '../kit/communityErrors.js';

const SLOTS = [['logo', 'Square logo · 256 × 256'], ['banner', 'Wide banner · 1200 × 300']];
const SLOT_NAMES = { logo: 'Square logo', banner: 'Wide banner' };
const UNSHOWABLE = 'Choose a static PNG, JPEG or WebP image.';
const ATTACH_TEXT = 'This updates only the private saved draft. The current approved public page stays unchanged until you submit and publish a reviewed revision.';

function CropPreview({ selection }) {
  return (
    <div className={`creator-crop-preview is-${selection.slot}`}>
      <img src={selection.image} alt="Crop preview" style={{ objectPosition: `${selection.cropX}% ${selection.cropY}%` }} />
    </div>
  );
}

function CropSlider({ label, value, onChange }) {
  return (
    <label className="creator-crop-slider">
      <span>{label} · {value}%</span>
      <input type="range" min={0} max={100} step={1} value={value} onChange={(event) => onChange(Number(event.target.value))} />
    </label>
  );
}

export function BrandingMediaTool({
  request, chooseImage, accountKey, active, profile, workspace, epoch, onChanged, setDirty, setPending,
  documentRequest = request, documentAction = 'space-save', documentHash, extraPayload = {},
}) {
  const [slot, setSlot] = useState('logo');
  const [selection, setSelection] = useState(null);
  const [choosing, setChoosing] = useState(false);
  const [chooseError, setChooseError] = useState('');
  const [confirming, setConfirming] = useState(null);
  const media = useToolList({ active, accountKey, epoch, read: () => request('media-list', { spaceId: workspace.id }) });
  const hookInputs = toolChangeInputs({ request, accountKey, active, setPending, setDirty, onChanged }, setSelection, setConfirming);
  const upload = useConfirmedChange(hookInputs);
  const savedDraft = draftFromService(workspace.draft);
  const mayUpload = !upload.locked && workspaceOpen(profile, workspace);
  const mayAttach = mayUpload && workspace.draftStatus !== 'submitted' && !selection;

  const choose = async () => {
    setChoosing(true);
    setChooseError('');
    try {
      const image = await chooseImage();
      if (image === null || image === undefined) return;
      if (!isPickedImageDataUrl(image)) throw new Error(UNSHOWABLE);
      setSelection({ image, cropX: 50, cropY: 50 });
      setDirty(true);
    } catch (failure) {
      setChooseError(messageOf(failure));
    } finally {
      setChoosing(false);
    }
  };
  const crop = (key) => (value) => setSelection((current) => ({ ...current, [key]: value }));
  const discard = () => {
    setSelection(null);
    setDirty(false);
  };
  const send = () => {
    if (!selection || !mayUpload) return;
    upload.run('media-upload', { spaceId: workspace.id, slot, image: selection.image, cropX: selection.cropX, cropY: selection.cropY });
  };
  // The document sent is the saved draft as it stood when the dialog opened; unsaved editor text never joins it.
  const attach = (assetSlot, assetId) => setConfirming({
    kind: assetId ? 'attach' : 'detach', revision: workspace.revision, document: withBranding(savedDraft, assetSlot, assetId),
  });

  return (
    <section className="creator-tool" aria-label="Media">
      <div className="creator-section-toolbar">
        <div>
          <h3 className="creator-section-heading">Give your workshop its own look.</h3>
          <p className="creator-muted">Choose an original logo or a wide banner. Adjust the crop before uploading; your source file stays in this window.</p>
        </div>
      </div>
      <div className="creator-media-upload">
        <fieldset className="creator-dialog-fields" disabled={!mayUpload || choosing} hidden={!upload.available}>
          <legend>Image purpose</legend>
          {SLOTS.map(([value, label]) => (
            <label key={value} className="creator-check">
              <input type="radio" name="creator-media-slot" value={value} checked={slot === value} onChange={() => setSlot(value)} />
              <span>{label}</span>
            </label>
          ))}
          <p className="creator-muted">Static PNG, JPEG or WebP · up to 1 MB and 16 megapixels</p>
          <button type="button" className="people-button secondary" onClick={choose}>
            {choosing ? 'Choosing…' : selection ? 'Choose another image' : 'Choose image'}
          </button>
          {selection ? (
            <>
              <CropPreview selection={{ ...selection, slot }} />
              <CropSlider label="Horizontal crop" value={selection.cropX} onChange={crop('cropX')} />
              <CropSlider label="Vertical crop" value={selection.cropY} onChange={crop('cropY')} />
              <p className="creator-muted">The upload is cropped, converted to WebP and stripped of metadata. Attaching it to your saved page is a separate step.</p>
            </>
          ) : null}
        </fieldset>
        {chooseError ? <p className="people-feedback error" role="alert">{chooseError}</p> : null}
        {upload.feedback}
        <div className="creator-editor-actions">
          <button type="button" className="people-button" disabled={!selection || !mayUpload} onClick={send}>
            {upload.busy ? 'Uploading…' : 'Upload private image'}
          </button>
          {selection ? <button type="button" className="people-button secondary" onClick={discard}>Discard selected image</button> : null}
          <p className="creator-muted">12 new uploads per day · retries reuse the original reservation</p>
        </div>
      </div>
      <h3 className="creator-section-heading">Your branding library</h3>
      <p className="creator-muted">Choose a ready image for the saved draft. Existing public branding changes only after the new page is approved.</p>
      {media.error ? <p className="people-feedback error" role="alert">{media.error}</p> : null}
      {active && media.items.length ? (
        <ul className="creator-media-grid">
          {media.items.map((asset) => (
            <li key={asset.id}>
              {asset.state === 'ready' ? (
                <BrandingImage assetId={asset.id} request={request} title={savedDraft.title} banner={asset.slot === 'banner'}
                  color={savedDraft.color} identityKey={accountKey} />
              ) : (
                <div className="creator-media-placeholder">{asset.state === 'deleting' ? 'Removal in progress' : 'Upload not finished'}</div>
              )}
              <div className="creator-record-head">
                <h4>{SLOT_NAMES[asset.slot] || SLOT_NAMES.logo}</h4>
                <span className={statusClass(asset.state)}>{String(asset.state ?? '')}</span>
              </div>
              <p className="creator-card-meta">{brandingAssetLine(asset, savedDraft)}</p>
              <div className="creator-card-actions">
                {asset.state === 'ready' && BRANDING_SLOTS[asset.slot] ? (
                  <button type="button" className="people-button secondary" disabled={!mayAttach}
                    onClick={() => attach(asset.slot, asset.id)}>Use on saved page</button>
                ) : null}
                {asset.canRemove ? (
                  <button type="button" className="people-button secondary" disabled={!active || Boolean(selection)}
                    onClick={() => setConfirming({ kind: 'remove', asset })}>
                    {asset.state === 'deleting' ? 'Resume removal' : 'Remove unused image'}
                  </button>
                ) : null}
              </div>
            </li>
          ))}
        </ul>
      ) : active && !media.loading && !media.error ? (
        <div className="creator-empty">
          <h4>A blank canvas.</h4>
          <p>Your uploaded branding appears here. A generated colour treatment and initials work until you choose your own images.</p>
        </div>
      ) : null}
      <div className="creator-card-actions">
        {Object.entries(BRANDING_SLOTS).filter(([, key]) => savedDraft[key]).map(([name]) => (
          <button key={name} type="button" className="people-button secondary" disabled={!mayAttach}
            onClick={() => attach(name, '')}>Detach saved {name}</button>
        ))}
      </div>
      {confirming?.kind === 'remove' ? (
        <ConfirmChangeDialog title="Remove this unused image?" action="media-remove" confirmLabel="Remove unused image"
          payload={{ spaceId: workspace.id, assetId: confirming.asset.id }} onClose={() => setConfirming(null)} {...hookInputs}>
          <p>Images referenced by a draft, current public page, pending review or open report cannot be removed. This removal can be resumed if interrupted.</p>
        </ConfirmChangeDialog>
      ) : confirming ? (
        <ConfirmChangeDialog title={confirming.kind === 'attach' ? 'Use this image on the draft?' : 'Detach this branding?'}
          action={documentAction} confirmLabel="Save branding selection" onClose={() => setConfirming(null)} {...hookInputs}
          request={documentRequest} hashRequest={documentHash}
          payload={{ spaceId: workspace.id, revision: confirming.revision, ...extraPayload, document: confirming.document }}>
          <p>{ATTACH_TEXT}</p>
        </ConfirmChangeDialog>
      ) : null}
    </section>
  );
}
