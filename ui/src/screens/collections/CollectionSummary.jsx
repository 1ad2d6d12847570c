import { Icon } from '../../components/Icon.jsx';
import { collectionRuleLabels } from './collectionLogic.js';

/** The rules of a smart collection as chips above its shelf. */
export function CollectionSummary({ rules }) {
  const labels = collectionRuleLabels(rules);
  if (!labels.length) return null;
  return (
    <div className="collection-summary" role="group" aria-label="Smart collection rules">
      <Icon name="compass" />
      <span>Smart collection</span>
      {labels.map((label) => (
        <span key={label} className="rule-chip">{label}</span>
      ))}
    </div>
  );
}
