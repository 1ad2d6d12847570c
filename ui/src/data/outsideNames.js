// Names that reach the page from outside (release tags, names and assets from GitHub, the titles
// people give their games) may carry Unicode direction controls; U+202E alone turns around all the
// text that follows it. The page shows such a name isolated (`<bdi>`), and a sentence that quotes
// names is cut here into its plain runs and the names inside it, so each name can be isolated too.

/**
 * `text` as runs in order: `{ text, name }`, where `name` is true for a run that is one of `names`.
 * The longest name wins where two start at the same place; empty names are ignored.
 */
export function nameRuns(text, names = []) {
  const source = String(text ?? '');
  const wanted = [...new Set(names.filter((name) => typeof name === 'string' && name !== ''))]
    .sort((a, b) => b.length - a.length);
  const runs = [];
  let plain = '';
  for (let at = 0; at < source.length;) {
    const name = wanted.find((candidate) => source.startsWith(candidate, at));
    if (name) {
      if (plain) runs.push({ text: plain, name: false });
      runs.push({ text: name, name: true });
      plain = '';
      at += name.length;
    } else {
      plain += source[at];
      at += 1;
    }
  }
  if (plain) runs.push({ text: plain, name: false });
  return runs;
}
