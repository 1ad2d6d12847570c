import { describe, expect, it } from 'vitest';
import { COMMUNITY_CATALOGUE, COMMUNITY_PROJECT_IDS, PROJECT_ARTWORK } from '../generated/community-catalogue.js';
import { CATALOGUE } from '../generated/catalogue.js';
import { artworkList } from '../../scripts/artwork.mjs';
import { communityArtwork, withCommunityArtwork } from './projectArtwork.js';

const IDS = `max-payne-3 gta-iv openrct2-ps5 perfect-dark mario-64 unleashed-ps5 zelda64 shipwright openrct2-pc
  scummvm retroarch quillharbor moonlight sunshine coming-wwe wind-waker dusklight-for-ps5
  super-mario-galaxy-ps5-builder wind-waker-hd-ps5-builder-kit super-mario-sunshine-for-ps5
  burnout-3-takedown-for-ps5 eternal-darkness-for-ps5 quake-iii-arena-for-ps5 geometry-wars-2-for-ps5
  doom-3-bfg-for-ps5 james-pond-2-robocod-for-ps5 midnight-club-los-angeles-ps5-build-kit
  half-life-for-ps5-xash3d-agc faxanadu-recompiled blinx-the-time-sweeper-recompiled
  rocket-knight-adventures-recomp sonic-cd-recompiled doom-snes-recompiled bubble-bobble-nes-static-recomp
  mega-man-2-nes-static-recomp mega-man-6-nes-static-recomp double-dragon-iii-nes-static-recomp
  dragon-warrior-iv-nes-recomp super-mario-bros-3-nes-recomp metroid-nes-recompiled
  sd-gundam-dimension-war-recompiled wario-world-recomp metroid-prime-native-vr-recomp eternal-darkness-recomp
  crazy-taxi-dreamcast-recomp jersey-devil-recompiled um-jammer-lammy-recompiled parappa-the-rapper-recompiled
  jak-and-daxter-opengoal jak-ii-opengoal jak-3-opengoal tomb-raider-i-trx tomb-raider-ii-trx tomb-raider-iii-trx
  tomb-raider-iv-trx sonic-cd-rsdkv3 sonic-the-hedgehog-rsdkv4 sonic-the-hedgehog-2-rsdkv4
  sonic-mania-decompilation daggerfall-unity openmw devilutionx the-force-engine rigelengine doukutsu-rs
  r-e-l-i-v-e openenroth metropolismania-pc ghostship starship spaghettikart paperboat 2-ship-2-harkinian
  blinx-2-masters-of-time-space f-zero-gx-static-recomp`.split(/\s+/);

const FIELDS = ['id', 'title', 'subtitle', 'author', 'category', 'genre', 'platforms', 'os', 'original', 'version',
  'size', 'resolution', 'fps', 'repo', 'steam', 'icon', 'color', 'status', 'date', 'tags', 'kind', 'description',
  'requirements', 'reference', 'researched', 'checkedAt', 'lastCommit', 'releaseTag', 'releaseDate',
  'verifiedReleases', 'researchNotes', 'upstream', 'sources', 'relatedRepo'];

// How often each value of a field occurs; a missing field counts under "absent".
function tally(field, of = (record) => record[field]) {
  const counts = {};
  for (const record of COMMUNITY_CATALOGUE) {
    const value = field in record ? of(record) : 'absent';
    counts[value] = (counts[value] || 0) + 1;
  }
  return counts;
}

const researched = COMMUNITY_CATALOGUE.filter((record) => record.researched);

describe('the community catalogue', () => {
  it('lists the 75 project ids in order, each once, the launcher catalogue among them', () => {
    expect(COMMUNITY_CATALOGUE.map((record) => record.id)).toEqual(IDS);
    expect(COMMUNITY_PROJECT_IDS.size).toBe(75);
    const missing = CATALOGUE.map((game) => game.id).filter((id) => !COMMUNITY_PROJECT_IDS.has(id));
    expect(missing).toEqual([]);
    expect(COMMUNITY_PROJECT_IDS.has('lantern-port')).toBe(false);
  });

  it('keeps every record in the field order', () => {
    for (const record of COMMUNITY_CATALOGUE) {
      const keys = Object.keys(record);
      expect(keys).toEqual(FIELDS.filter((field) => keys.includes(field)));
    }
  });

  it('takes a launcher project’s facts from the launcher catalogue', () => {
    const zelda = COMMUNITY_CATALOGUE.find((record) => record.id === 'zelda64');
    const game = CATALOGUE.find((entry) => entry.id === 'zelda64');
    expect([zelda.title, zelda.author, zelda.repo, zelda.reference]).toEqual(
      [game.title, game.developer, 'Zelda64Recomp/Zelda64Recomp', game.source]);
  });

  it.each([
    ['category', { Games: 70, Emulators: 2, Apps: 2, Tools: 1 }],
    ['platforms', { PS5: 21, PC: 54 }, (r) => r.platforms.join()],
    ['os', { absent: 21, present: 54 }, () => 'present'],
    ['status', { available: 46, experimental: 15, development: 8, 'build-kit': 4, coming: 1, 'source-only': 1 }],
    ['kind', { 'Static recompilation': 32, 'Decompilation port': 23, 'Engine recreation': 10, 'Source port': 4, absent: 6 }],
    ['repo', { present: 74, absent: 1 }, () => 'present'],
    ['steam', { present: 4, absent: 71 }, () => 'present'],
    ['researched', { true: 60, absent: 15 }],
    ['checkedAt', { '2026-11-02': 60, absent: 15 }],
    ['releaseTag', { null: 7, tagged: 53, absent: 15 }, (r) => (r.releaseTag === null ? 'null' : 'tagged')],
    ['upstream', { listed: 13, 'not-observed': 41, uncertain: 3, 'alternate-project': 3, absent: 15 }, (r) => r.upstream.result],
    ['tags', { 2: 74, 1: 1 }, (r) => r.tags.length],
  ])('counts %s as its table does', (field, counts, of) => {
    expect(tally(field, of)).toEqual(counts);
  });

  it('has 21 original systems and only the listed genres and icons', () => {
    expect(new Set(COMMUNITY_CATALOGUE.map((r) => r.original)).size).toBe(21);
    const genres = ['Action', 'Open world', 'Simulation', 'Shooter', 'Platformer', 'Adventure', 'Multi-system', 'Store',
      'Streaming', 'Sports', 'Racing', 'Role-playing', 'Strategy', 'Rhythm'];
    const icons = ['controller', 'crosshair', 'flag', 'bolt', 'moon', 'star', 'compass', 'ghost', 'layers', 'sun'];
    for (const record of COMMUNITY_CATALOGUE) {
      expect(genres).toContain(record.genre);
      if ('icon' in record) expect(icons).toContain(record.icon);
      if ('color' in record) expect(record.color).toMatch(/^#[0-9a-f]{6}$/);
      expect('steam' in record).toBe(!('icon' in record) && !('color' in record));
      if (record.platforms[0] === 'PC') expect(['Windows', 'Linux', 'macOS'].filter((os) => record.os.includes(os))).toEqual(record.os);
    }
  });

  it('dates, colours, tags and sizes the researched records by their rule', () => {
    const colours = ['#92baa6', '#a8a1d3', '#db9c72', '#7ca8c5', '#d3b577'];
    const labels = { available: 'Released', experimental: 'Experimental', development: 'In development', 'build-kit': 'Build required', 'source-only': 'In development' };
    expect(researched.slice(0, 13).every((r) => r.platforms[0] === 'PS5')).toBe(true);
    expect(researched.slice(13).every((r) => r.platforms[0] === 'PC')).toBe(true);
    researched.forEach((record, index) => {
      expect(record.date).toBe(record.checkedAt);
      expect(record.color).toBe(colours[index % 5]);
      expect(record.tags).toEqual([record.kind, labels[record.status]]);
      expect([record.resolution, record.fps]).toEqual(['See project', 'See project']);
      expect(record.verifiedReleases.length).toBeLessThanOrEqual(2);
      expect(record.releaseDate === null).toBe(record.releaseTag === null);
    });
    expect(tally('size', (r) => (r.researched ? r.size : 'highlight'))).toEqual(
      { 'Varies by build': 51, 'No player download': 9, highlight: 15 });
    const ps5Dates = COMMUNITY_CATALOGUE.slice(0, 6).filter((r) => r.id !== 'zelda64').map((r) => r.date);
    expect(ps5Dates).toEqual(['2026-11-02', '2026-11-01', '2026-10-31', '2026-10-30', '2026-10-29', '2026-10-28']);
    const announced = COMMUNITY_CATALOGUE.find((r) => r.status === 'coming');
    expect([announced.tags, announced.size, announced.resolution, announced.fps, 'repo' in announced])
      .toEqual([['Coming soon'], 'Not released', 'TBA', 'TBA', false]);
  });
});

describe('project artwork', () => {
  const SHARED = [['openrct2-ps5', 'openrct2-pc'], ['mario-64', 'ghostship'], ['zelda64', '2-ship-2-harkinian'],
    ['eternal-darkness-for-ps5', 'eternal-darkness-recomp'], ['sonic-cd-recompiled', 'sonic-cd-rsdkv3']];

  it('names one card per project in list order: 70 files, five pairs sharing one', () => {
    expect(Object.keys(PROJECT_ARTWORK)).toEqual(IDS);
    const files = Object.values(PROJECT_ARTWORK);
    for (const file of files) expect(file).toMatch(/^artwork\/[a-z0-9]+(-[a-z0-9]+)*-card-v2-[0-9a-f]{12}-640\.webp$/);
    expect(new Set(files).size).toBe(70);
    const byFile = {};
    for (const [id, file] of Object.entries(PROJECT_ARTWORK)) (byFile[file] ||= []).push(id);
    const pairs = Object.values(byFile).filter((ids) => ids.length > 1).map((ids) => ids.sort());
    expect(pairs.sort()).toEqual(SHARED.map((pair) => [...pair].sort()).sort());
  });

  it('reuses the launcher’s cards and has every card built', async () => {
    const own = CATALOGUE.filter((game) => PROJECT_ARTWORK[game.id] === game.image).length;
    expect(own).toBe(48);
    const built = new Set((await artworkList()).map((picture) => picture.file));
    expect(Object.values(PROJECT_ARTWORK).filter((file) => !built.has(file))).toEqual([]);
  });

  it('puts our card in place of the service’s picture, and none for an unknown project', () => {
    const remote = 'https://community.marrowvista.games/media/x.png';
    expect(withCommunityArtwork({ id: 'mario-64', title: 'M', thumbnail: remote })).toEqual(
      { id: 'mario-64', title: 'M', thumbnail: PROJECT_ARTWORK.ghostship });
    expect(withCommunityArtwork({ id: 'lantern-port', thumbnail: remote }).thumbnail).toBe('');
    expect(withCommunityArtwork({ id: 'constructor', thumbnail: '/media/x.png' }).thumbnail).toBe('');
    expect(communityArtwork('zelda64')).toBe(communityArtwork('2-ship-2-harkinian'));
  });
});
