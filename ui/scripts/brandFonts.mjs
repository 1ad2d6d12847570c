// The font files the page bundles, from the @fontsource packages (OFL): for each face the Latin
// subset and the extended Latin set, under the names the page's style sheet loads them by.
export const BRAND_FONTS = [
  ['Manrope-Latin.woff2', 'manrope', 'manrope-latin-wght-normal.woff2'],
  ['Manrope-Variable.woff2', 'manrope', 'manrope-latin-ext-wght-normal.woff2'],
  ['Outfit-Latin.woff2', 'outfit', 'outfit-latin-wght-normal.woff2'],
  ['Outfit-Variable.woff2', 'outfit', 'outfit-latin-ext-wght-normal.woff2'],
];

/** The package path of a bundled font file, for `require.resolve`. */
export const fontPackagePath = (pkg, file) => `@fontsource-variable/${pkg}/files/${file}`;
