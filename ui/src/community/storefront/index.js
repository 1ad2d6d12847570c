// The storefront pieces that the creators and curators pages share.
export { StorefrontView } from './StorefrontView.jsx';
export { ProjectCard } from './ProjectCard.jsx';
export { CreatorUpdateCard } from './CreatorUpdateCard.jsx';
export { BrandingImage } from './BrandingImage.jsx';
export { accentClass, countText, formatCommunityDate, isBrandingDataUrl, sitePath, textOf } from './storefrontText.js';
