// A text from outside shown apart from what surrounds it, with the names it quotes isolated too.
import { Fragment } from 'react';
import { nameRuns } from '../data/outsideNames.js';

/** `text` in a `<bdi>`, each of `names` inside it in a `<bdi>` of its own. */
export function IsolatedText({ text, names = [] }) {
  return (
    <bdi>
      {nameRuns(text, names).map((run, i) => (
        <Fragment key={i}>{run.name ? <bdi>{run.text}</bdi> : run.text}</Fragment>
      ))}
    </bdi>
  );
}
