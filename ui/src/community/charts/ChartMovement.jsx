// The movement badge of a ranked project against the comparison snapshot.
export function ChartMovement({ movement, comparisonDay }) {
  if (movement === null || movement === undefined) {
    return <span className="chart-movement first">First snapshot</span>;
  }
  if (movement === 'new') {
    return <span className="chart-movement new" aria-label={`New to this chart since ${comparisonDay}`}>New</span>;
  }
  if (movement === 0) {
    return <span className="chart-movement unchanged" aria-label="Same rank as the comparison snapshot">—</span>;
  }
  const up = movement > 0;
  const size = Math.abs(movement);
  return (
    <span className={`chart-movement ${up ? 'up' : 'down'}`} aria-label={`${up ? 'Up' : 'Down'} ${size} positions since ${comparisonDay}`}>
      {up ? '↑' : '↓'} {size}
    </span>
  );
}
