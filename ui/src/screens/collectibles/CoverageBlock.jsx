/** Which catalogue games the automatic readers cover, and how far each reader has been checked. */
export function CoverageBlock({ coverage }) {
  if (!coverage) return null;
  return (
    <details className="automatic-coverage" id="tracking-coverage">
      <summary>Automatic tracking coverage · {coverage.automatic} games supported</summary>
      <p>
        Checks run every five seconds while Dorvo is open. Existing saved progress counts; readers never modify your
        original files. Windows save readers cover {coverage.automatic} of {coverage.games} catalogue games. Saved-data
        detection is local; it is not an anti-cheat or server attestation.
      </p>
      <p>
        {coverage.checkedReaders} readers have been checked with downloaded public saves. The other supported readers
        have format-contract tests and await real-save checks.
      </p>
      <ul>
        {coverage.rows.map((row) => (
          <li key={row.gameId}>
            <span>
              <strong>{row.title}</strong>
              <small>{row.reason}</small>
            </span>
            <span className={row.automatic ? 'automatic-status supported' : 'automatic-status pending'}>
              {row.automatic ? 'Automatic' : 'Reader pending'}
            </span>
          </li>
        ))}
      </ul>
    </details>
  );
}
