// What the motion benchmark does in the launcher's page, the same in a Chromium tab and in the
// window: `pageAction` runs inside the page (handed over as its text, so it holds all it needs)
// and uses only the page's own controls. Its actions:
//   showLibrary(games): opens My library once the start-up read counts `games` games, and waits
//     for its whole grid;
//   playGame(title): presses Play on the card of `title`, and waits until it shows the game
//     running;
//   openFirstGame(): opens the first card's game, and waits for its tags and collections;
//   timeClick(kind): one click of `kind` that undoes the one before, resolving with the
//     milliseconds from it to the first frame that shows its outcome:
//       favourite: the first card's star on My library, shown once it flips;
//       tag: the game's tags set to the other of two lists and saved, shown with "Tags saved";
//       collection: the game's first collection box, shown once it holds the new state;
//     an error banner instead rejects with its text.
export async function pageAction({ action, arg }) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const until = async (check) => {
    while (!check()) await new Promise((resolve) => setTimeout(resolve, 50));
  };
  const cards = () => [...document.querySelectorAll('.shelf-screen > .game-grid > .game-card')];
  const noticeText = () => document.querySelector('.feedback[role="status"] span')?.textContent;

  async function timeClick(kind) {
    let shown;
    let click;
    if (kind === 'favourite') {
      const star = cards()[0].querySelector('.favourite');
      const was = star.getAttribute('aria-pressed');
      shown = () => star.getAttribute('aria-pressed') !== was;
      click = () => star.click();
    } else if (kind === 'tag') {
      // A notice left by the save before goes first, so that only this save's can show.
      document.querySelector('.feedback[role="status"] button')?.click();
      while (noticeText() !== undefined) await frame();
      const field = document.querySelector('#game-tags');
      const next = field.value === 'Couch night' ? 'Next up' : 'Couch night';
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, next);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      const save = document.querySelector('.tags-foot button[type=submit]');
      while (save.disabled) await frame();
      shown = () => noticeText() === 'Tags saved on this computer.';
      click = () => save.click();
    } else if (kind === 'collection') {
      const box = document.querySelector('.collection-checks input[type=checkbox]');
      const wanted = !box.checked;
      shown = () => box.checked === wanted;
      click = () => box.click();
    } else {
      throw new Error(`no click of kind ${kind}`);
    }
    await frame();
    const start = performance.now();
    click();
    for (;;) {
      await frame();
      const failure = document.querySelector('.feedback.error[role="alert"] span')?.textContent;
      if (failure) throw new Error(failure);
      if (shown()) return performance.now() - start;
    }
  }

  if (action === 'showLibrary') {
    const nav = () => [...document.querySelectorAll('.main-nav button')].find((b) => b.textContent.includes('My library'));
    await until(() => nav()?.querySelector('b')?.textContent === String(arg));
    nav().click();
    await until(() => cards().length >= arg);
  } else if (action === 'playGame') {
    const card = () => cards().find((c) => c.querySelector('.card-name')?.textContent === arg);
    await until(() => card()?.querySelector('.quick-play:not(:disabled)'));
    card().querySelector('.quick-play').click();
    await until(() => card()?.querySelector('.status-pill.running'));
  } else if (action === 'openFirstGame') {
    cards()[0].querySelector('.card-name').click();
    await until(() => document.querySelector('#game-tags') && document.querySelector('.collection-checks input[type=checkbox]'));
  } else if (action === 'timeClick') {
    return timeClick(arg);
  } else {
    throw new Error(`no page action ${action}`);
  }
  return null;
}

// A call unanswered for this long is a held one (a host may keep a call open until something
// changes), not one whose reply the page waits for.
export const HELD_CALL_MS = 5000;

/** Of the calls begun at `starts` (performance.now() times), those the page still waits for. */
export function waitingReplies(starts, now = performance.now()) {
  let waiting = 0;
  for (const start of starts) if (now - start < HELD_CALL_MS) waiting += 1;
  return waiting;
}
