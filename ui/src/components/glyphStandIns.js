// Characters of fixed labels that the bundled fonts do not hold, each with the look-alike from
// those fonts that is drawn in its place.
export const GLYPH_STAND_INS = { '＋': '+', '〈': '<', '〉': '>' };
