import { GLYPH_STAND_INS } from './glyphStandIns.js';

/**
 * A character no bundled font holds, drawn as its look-alike. The text and the accessible name
 * keep the character itself; only what is painted changes, so no empty box shows in its place.
 */
export function GlyphStandIn({ children }) {
  return <span className="glyph-stand-in" data-glyph={GLYPH_STAND_INS[children]}>{children}</span>;
}
