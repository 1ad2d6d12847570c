import fs from 'node:fs';
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Mascot } from './Mascot.jsx';
import { Icon } from './Icon.jsx';
import { ICON_PATHS } from './icons.js';

const ATTRS = ['d', 'cx', 'cy', 'rx', 'ry', 'fill', 'opacity'];

function parts(markup) {
  const found = new Map();
  for (const match of markup.matchAll(/<(path|ellipse|circle|g)\b([^>]*)>/g)) {
    const attrs = Object.fromEntries([...match[2].matchAll(/([a-zA-Z-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
    if (!attrs.class) continue;
    found.set(attrs.class, Object.fromEntries(ATTRS.filter((a) => a in attrs).map((a) => [a, attrs[a]])));
  }
  return found;
}

describe('Mascot drawing', () => {
  const asset = parts(fs.readFileSync(new URL('../brand/dorvo/mascot/tev-mascot.svg', import.meta.url), 'utf8'));
  const inline = parts(renderToStaticMarkup(createElement(Mascot, { mood: 'wave' })));

  it('draws every part of the brand asset with the same shape and colour', () => {
    expect(asset.size).toBeGreaterThan(15);
    for (const [name, shape] of asset) expect(inline.get(name), name).toEqual(shape);
  });

  it('adds the yawn and the stars that the asset lacks', () => {
    expect(inline.get('tev-yawn')).toEqual({ cx: '62', cy: '79', rx: '4', ry: '5.5', fill: '#17242A' });
    expect(inline.has('tev-stars')).toBe(true);
  });

  it('marks the mood and hides a decorative drawing from assistive technology', () => {
    const decorative = renderToStaticMarkup(createElement(Mascot, { mood: 'sleep', className: 'big' }));
    expect(decorative).toContain('class="dorvo-mascot big"');
    expect(decorative).toContain('data-mood="sleep"');
    expect(decorative).toContain('aria-hidden="true"');
    const named = renderToStaticMarkup(createElement(Mascot, { decorative: false }));
    expect(named).toContain('role="img"');
    expect(named).toContain('aria-label="Tev, the Dorvo pocket sprite"');
    expect(named).toContain('data-mood="idle"');
  });
});

describe('Icon', () => {
  it('draws the named path and the compass for an unknown name', () => {
    expect(renderToStaticMarkup(createElement(Icon, { name: 'heart' }))).toContain(`d="${ICON_PATHS.heart}"`);
    expect(renderToStaticMarkup(createElement(Icon, { name: 'no-such-icon' }))).toContain(`d="${ICON_PATHS.compass}"`);
  });
});
