// A control that a running command only holds (it works again once the command is over) stays
// focusable while it waits: marked disabled for assistive technology, it keeps the keyboard focus
// where the `disabled` property would drop it to the top of the page. Held, it refuses every
// action it was given, and its click does nothing of its own either (no checkbox toggles, no form
// is submitted), so a change that follows a click reaches no command. A control's actions go only
// through here, never beside it, or a held control would still act through the one left out.

const refuse = () => {};
const refuseClick = (event) => event.preventDefault();

/** The props of a control held while `held`, with `actions` (`onClick`, `onChange`, …) as its own when it is not. */
export function heldWhileBusy(held, actions) {
  if (!held) return actions;
  const refused = Object.fromEntries(Object.keys(actions).map((name) => [name, refuse]));
  return { ...refused, 'aria-disabled': true, onClick: refuseClick };
}
