// Derivations the page makes again only when what they read moved. A state read keeps the parts it
// did not change as the very objects they were, so a list derived from the library (a screen's
// games, the engines with updates, the play-next shelf) need not be sorted or compared again
// when a read brought only a job's progress or a running game's next second.

const samePart = (a, b) => Object.is(a, b);

/**
 * `make` as a function that gives its last value while `partsOf(...args)` names the same parts as
 * at the call that made it: objects by identity, texts and numbers by value. The value comes back
 * as the very object, so a caller takes it as it is and never changes it in place.
 */
export function remembered(make, partsOf) {
  let last = null;
  return (...args) => {
    const parts = partsOf(...args);
    if (last && parts.length === last.parts.length && parts.every((part, i) => samePart(part, last.parts[i]))) {
      return last.value;
    }
    last = { parts, value: make(...args) };
    return last.value;
  };
}
