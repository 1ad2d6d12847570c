import { describe, expect, test } from 'vitest';
import { argumentsText, installButtonLabel, installConfirm, verificationLines } from './installFlows.js';

const game = { title: 'Zelda' };
const release = { tag: 'v2', prerelease: false };

describe('install button', () => {
  test.each([
    [{ downloading: true, entry: { managed: true }, update: true }, 'Queued'],
    [{ entry: { managed: true }, update: false, support: { mode: 'setup' } }, 'Repair'],
    [{ entry: { managed: true }, update: true }, 'Install update'],
    [{ entry: { managed: false }, support: { mode: 'setup' } }, 'Install wizard'],
    [{ support: { mode: 'engine' } }, 'Install engine'],
  ])('%o', (input, label) => {
    expect(installButtonLabel(input)).toBe(label);
  });
});

describe('install confirmation', () => {
  const lead = 'Zelda v2 will be downloaded from its official GitHub release into Dorvo’s managed library. ';
  test.each([
    ['new engine', {}, 'Install engine build?', `${lead}Original game data is not included.`, 'Install engine'],
    ['imported copy', { entry: { managed: false } }, 'Install this engine version?',
      `${lead}Your imported files stay in place; the library shortcut will switch to this managed copy. Original game data is not included.`,
      'Install engine'],
    ['same package again', { entry: { managed: true }, update: false }, 'Install this engine version?',
      `${lead}Original game data is not included.`, 'Repair engine'],
    ['update', { entry: { managed: true }, update: true }, 'Install this engine version?', `${lead}Original game data is not included.`,
      'Install engine'],
    ['wizard prerelease', { support: { mode: 'setup' }, release: { tag: 'v2', prerelease: true } }, 'Install setup wizard?',
      `${lead}Original game data is not included. This is an experimental prerelease/nightly build. This installs the wizard; your private game must still be built by its own setup process.`,
      'Install engine'],
  ])('%s', (_, input, title, text, label) => {
    expect(installConfirm({ game, release, support: { mode: 'engine' }, ...input })).toEqual({ title, text, label });
  });
});

describe('verification report', () => {
  test.each([
    [{ checked: 0, healthy: 0, missing: [], changed: [] }, true, ['0 / 0 files match the recorded fingerprints', 'The checked files are unchanged.']],
    [{ checked: 4, healthy: 1, missing: ['a.dll', 'b.pak'], changed: ['game.exe'] }, false, [
      '1 / 4 files match the recorded fingerprints',
      'Changed settings can be intentional. Missing or changed engine files can be repaired with a fresh managed install.',
      'Missing: a.dll, b.pak',
      'Changed: game.exe',
    ]],
  ])('%#', (report, good, lines) => {
    expect(verificationLines(report)).toEqual({ good, lines });
  });
});

test('stored arguments show as JSON strings', () => {
  expect(argumentsText({ arguments: ['--profile', 'My profile', 'C:\\x "y"'] })).toBe('"--profile" "My profile" "C:\\\\x \\"y\\""');
  expect(argumentsText(undefined)).toBe('');
});
