import { describe, expect, it } from 'vitest';
import { drawArtwork } from './artwork-drawing.mjs';
import { icoFromPngs } from './raster.mjs';

describe('game artwork drawing', () => {
  const game = { slug: 'metroid-nes-recompiled', genre: 'Platformer', original: 'NES', variant: 'card-3c316ad79f07' };

  it('draws the same picture for the same game and a different one for another', () => {
    expect(drawArtwork(game)).toBe(drawArtwork({ ...game }));
    expect(drawArtwork({ ...game, slug: 'jak-ii-opengoal' })).not.toBe(drawArtwork(game));
    expect(drawArtwork({ ...game, variant: 'scene-01eec059cb65' })).not.toBe(drawArtwork(game));
  });

  it.each(['Platformer', 'Racing', 'Role-playing', 'Adventure', 'Shooter', 'Simulation', 'Strategy', 'Rhythm', 'Action', undefined])(
    'draws a complete 16:9 picture for the genre %s',
    (genre) => {
      const svg = drawArtwork({ ...game, genre });
      expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="1600" height="900" viewBox="0 0 1600 900">/);
      expect(svg.endsWith('</svg>')).toBe(true);
      expect(svg).not.toMatch(/NaN|undefined/);
    },
  );

  it('takes its hue from an accent colour when one is given', () => {
    expect(drawArtwork({ ...game, color: '#92baa6' })).not.toBe(drawArtwork({ ...game, color: '#db9c72' }));
  });
});

describe('icon files', () => {
  it('lists each image with its size, offset and length', () => {
    const a = Buffer.from('PNG-A');
    const b = Buffer.from('PNG-BB');
    const ico = icoFromPngs([{ size: 16, png: a }, { size: 256, png: b }]);
    expect(ico.readUInt16LE(2)).toBe(1);
    expect(ico.readUInt16LE(4)).toBe(2);
    expect([ico[6], ico[22]]).toEqual([16, 0]);
    expect(ico.readUInt32LE(6 + 8)).toBe(5);
    expect(ico.readUInt32LE(6 + 12)).toBe(38);
    expect(ico.readUInt32LE(22 + 12)).toBe(43);
    expect(ico.subarray(38).toString()).toBe('PNG-APNG-BB');
  });
});
