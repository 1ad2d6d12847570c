// A control that a running command only holds (it works again once the command is over) stays
// focusable while it waits: marked disabled for assistive technology and refusing activation, it
// keeps the keyboard focus where the `disabled` property would drop it to the top of the page.

/** The props of a control held while `busy`, with `onClick` as its action when it is not. */
export function heldWhileBusy(busy, onClick) {
  if (!busy) return { onClick };
  return { 'aria-disabled': true, onClick: (event) => event.preventDefault() };
}
