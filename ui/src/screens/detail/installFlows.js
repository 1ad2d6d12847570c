// What the game page says before it installs, repairs, rolls back or removes a copy, and how it
// reads the replies. Pure: the components ask, confirm and send.

/** The install button's text, first match wins. */
export function installButtonLabel({ downloading, entry, update, support }) {
  if (downloading) return 'Queued';
  if (entry?.managed && !update) return 'Repair';
  if (entry?.managed) return 'Install update';
  if (support?.mode === 'setup') return 'Install wizard';
  return 'Install engine';
}

/** The install confirmation, assembled from its pieces. */
export function installConfirm({ game, release, entry, support, update }) {
  const setup = support?.mode === 'setup';
  let title = 'Install engine build?';
  if (entry) title = 'Install this engine version?';
  else if (setup) title = 'Install setup wizard?';
  const text = [
    `${game.title} ${release.tag} will be downloaded from its official GitHub release into Dorvo’s managed library. `,
    entry && !entry.managed ? 'Your imported files stay in place; the library shortcut will switch to this managed copy. ' : '',
    'Original game data is not included.',
    release.prerelease ? ' This is an experimental prerelease/nightly build.' : '',
    setup ? ' This installs the wizard; your private game must still be built by its own setup process.' : '',
  ].join('');
  return { title, text, label: entry?.managed && !update ? 'Repair engine' : 'Install engine' };
}

/** The confirmations of the engine and file flows: title, text and the confirm button's label. */
export function flowConfirm(flow, { title = '', previous = '' } = {}) {
  switch (flow) {
    case 'prepare':
      return {
        title: 'Prepare your original PS2 data?',
        text: 'Choose your own ISO. The verified OpenGOAL extractor will read it locally and build the game data in this managed folder. This can take several minutes. Closing Dorvo stops preparation. Your ISO is never uploaded.',
        label: 'Choose ISO',
      };
    case 'cancel-preparation':
      return { title: 'Cancel data preparation?', text: 'The extractor will stop. Partial prepared files remain local and can be rebuilt.', label: 'Cancel preparation' };
    case 'stop':
      return { title: 'Stop the tracked process?', text: `Unsaved progress in ${title} may be lost. Closing the game's window is preferable.`, label: 'Stop process' };
    case 'repair':
      return {
        title: 'Repair this installed version?',
        text: 'The exact recorded engine package and any reviewed dependency will be downloaded again. A clean version folder is created, your user files are preserved and the prior folder is retained.',
        label: 'Repair engine',
      };
    case 'use-built':
      return {
        title: 'Use the private game you built?',
        text: 'Choose the executable produced by the wizard. The shortcut will switch to your built game; the wizard files remain on disk.',
        label: 'Choose built game',
      };
    case 'rollback':
      return {
        title: 'Switch to the previous engine?',
        text: `The shortcut will switch to ${previous}. Saves created in the newer version remain in its folder; copy compatible saves manually if needed.`,
        label: 'Switch version',
      };
    case 'remove':
      return { title: 'Remove library shortcut?', text: `The shortcut for ${title} will be removed. All files, notes and play history will be kept.`, label: 'Remove shortcut' };
    case 'uninstall':
      return {
        title: 'Uninstall managed engine files?',
        text: `Only unchanged, recorded engine files for ${title} will be removed. User files and modified files are preserved.`,
        label: 'Uninstall engine',
      };
    default:
      throw new Error(`Unknown flow: ${flow}`);
  }
}

/** What the file panel says of an entry whose uninstall stopped part-way, above its two ways on. */
export const UNINSTALL_INTERRUPTED_TEXT =
  'The uninstall of this game was interrupted, so some of its engine files may already be gone. Finish the uninstall, or repair the game to play it again.';

/** The verification report block: its state class and its lines. */
export function verificationLines(report) {
  const good = report.checked === report.healthy;
  const lines = [
    `${report.healthy} / ${report.checked} files match the recorded fingerprints`,
    good
      ? 'The checked files are unchanged.'
      : 'Changed settings can be intentional. Missing or changed engine files can be repaired with a fresh managed install.',
  ];
  if (report.missing?.length) lines.push(`Missing: ${report.missing.join(', ')}`);
  if (report.changed?.length) lines.push(`Changed: ${report.changed.join(', ')}`);
  return { good, lines };
}

/** The launch-arguments field's text: each stored argument as a JSON string, space-joined. */
export function argumentsText(entry) {
  return (entry?.arguments || []).map((argument) => JSON.stringify(String(argument))).join(' ');
}
