// A post or message body as text nodes only: code blocks, quotations and paragraphs whose https
// addresses open in the default browser through the kit's external link. Its look is the
// discussions sheet's `forum-body`, which every page that shows such a body loads.
import { ExternalLink } from './ExternalLink.jsx';
import { parseTextBlocks, splitLinks } from './textFormat.js';

function Runs({ text }) {
  return splitLinks(text).map((run, index) => (run.url
    ? <ExternalLink key={index} href={run.url}>{run.text}</ExternalLink>
    : <span key={index}>{run.text}</span>));
}

export function FormattedText({ text }) {
  return (
    <div className="forum-body">
      {parseTextBlocks(text).map((block, index) => {
        if (block.kind === 'code') return <pre key={index}><code>{block.text}</code></pre>;
        if (block.kind === 'quote') return <blockquote key={index}><Runs text={block.text} /></blockquote>;
        return <p key={index}><Runs text={block.text} /></p>;
      })}
    </div>
  );
}
