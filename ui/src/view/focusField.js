// A save button disables itself while the save runs and again once nothing is left to save, and a
// disabled button drops the keyboard focus to the top of the page. A save started from the
// focused button hands the focus to the field it saves first, so the user carries on from there.

/** Moves the focus to `field` when `button` holds it. */
export function focusFieldFrom(button, field) {
  if (button && field && document.activeElement === button) field.focus();
}
