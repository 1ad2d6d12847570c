// A storefront's logo or banner: the picture from the service when it has one, else a drawn
// placeholder (lines for a banner, the title's first letters for a logo). A picture belongs to its
// asset, review and account, and is dropped as soon as one of them changes or it fails to load.
import { useEffect, useState } from 'react';
import { initials } from '../kit/avatars.js';
import { isBrandingDataUrl } from './storefrontText.js';

export function BrandingImage({ assetId, request, title, className = '', reviewId, color = 'mint', banner = false, identityKey }) {
  const owner = `${assetId || ''}|${reviewId || ''}|${identityKey || ''}`;
  const [picture, setPicture] = useState(null);

  useEffect(() => {
    setPicture(null);
    if (!assetId || !request) return undefined;
    let live = true;
    request('media', reviewId ? { id: assetId, reviewId } : { id: assetId })
      .then((reply) => {
        if (live && isBrandingDataUrl(reply?.dataUrl)) setPicture({ owner, src: reply.dataUrl });
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [assetId, reviewId, identityKey, request, owner]);

  const shown = picture?.owner === owner ? picture.src : '';
  const classes = ['creator-image', banner ? 'creator-banner' : 'creator-logo', className].filter(Boolean).join(' ');
  if (shown) {
    const [width, height] = banner ? [1200, 300] : [256, 256];
    return (
      <div className={classes} data-color={color}>
        <img src={shown} alt="" width={width} height={height} onError={() => setPicture(null)} />
      </div>
    );
  }
  return (
    <div className={`${classes} is-placeholder`} aria-hidden="true">
      {banner ? <span className="creator-banner-lines" /> : <span>{initials(title) || 'C'}</span>}
    </div>
  );
}
