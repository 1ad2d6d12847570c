import { describe, expect, it } from 'vitest';
import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { ChartRow } from './ChartRow.jsx';
import { ChartMovement } from './ChartMovement.jsx';
import { withCommunityArtwork } from '../projectArtwork.js';

const row = (project, extra = {}) => renderToStaticMarkup(createElement(ChartRow, {
  item: { project: { id: 'lantern-port', title: 'Lantern', platforms: ['PC'], requirements: '', ...project }, rank: 3, movement: null, ...extra },
  kind: 'releases',
  transformProject: withCommunityArtwork,
  LinkComponent: 'a',
  onOpenProject: () => {},
  onOpenForum: () => {},
}));

describe('a chart row with bad service input', () => {
  it('shows markup as text and never links a script, plain-http or relative address', () => {
    const html = row({ title: '<img src=x onerror=alert(1)>', repo: 'javascript:alert(1)', url: 'javascript:alert(2)' },
      { release: { tag: '<b>v1</b>', url: 'http://example.org/v1', publishedAt: '2026-10-30T00:00:00Z' } });
    expect(html).not.toMatch(/<img src="x"|<b>|href="javascript|href="http:/);
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(html).toContain('href="/game/lantern-port"');
    expect(html).toContain('<span>Project source ↗</span>');
    expect(html).toContain('<span>Open this upstream release ↗</span>');
  });

  it('links an https source and shows our picture or the placeholder, never the service’s', () => {
    const own = row({ id: 'zelda64', repo: 'https://github.com/Zelda64Recomp/Zelda64Recomp', thumbnail: 'https://community.marrowvista.games/x.png' });
    expect(own).toMatch(/<img class="chart-thumbnail" src="artwork\/zelda64-card-v2-[0-9a-f]{12}-640\.webp"[^>]* loading="lazy"/);
    expect(own).toContain('href="https://github.com/Zelda64Recomp/Zelda64Recomp" target="_blank" rel="nofollow noopener noreferrer"');
    const foreign = row({ thumbnail: 'https://community.marrowvista.games/x.png' });
    expect(foreign).not.toContain('<img');
    expect(foreign).toContain('chart-thumbnail-placeholder');
  });
});

describe('the movement badge', () => {
  it.each([
    [null, 'first', 'First snapshot', null],
    ['new', 'new', 'New', 'New to this chart since 2026-11-01'],
    [0, 'unchanged', '—', 'Same rank as the comparison snapshot'],
    [2, 'up', '↑ 2', 'Up 2 positions since 2026-11-01'],
    [-3, 'down', '↓ 3', 'Down 3 positions since 2026-11-01'],
  ])('%s reads as its class, text and name', (movement, className, text, name) => {
    const html = renderToStaticMarkup(createElement(ChartMovement, { movement, comparisonDay: '2026-11-01' }));
    expect(html).toContain(`class="chart-movement ${className}"`);
    expect(html.replace(/<[^>]+>/g, '').replace(/<!-- -->/g, '')).toBe(text);
    if (name) expect(html).toContain(`aria-label="${name}"`);
  });
});
