// The collectibles page's account tools: refresh, check and sync, and disconnect once connected;
// otherwise why the cloud collection is off and the way to connect it.
export function CollectionAccountTools({ connected, offline, loading, connecting, connectDisabled, onRefresh, onCheckAndSync, onDisconnect,
  onConnect }) {
  return (
    <div className="collect-account-tools">
      {connected ? (
        <>
          <p>Account connected · this app session</p>
          <div className="collect-actions">
            <button type="button" className="collect-button secondary" disabled={loading || connecting} onClick={onRefresh}>
              Refresh collection
            </button>
            <button type="button" className="collect-button secondary" disabled={connecting} onClick={onCheckAndSync}>
              Check &amp; sync progress
            </button>
            <button type="button" className="collect-button secondary" disabled={connecting} onClick={onDisconnect}>
              Disconnect account
            </button>
          </div>
        </>
      ) : (
        <>
          <p>
            {offline
              ? 'Cloud collection is offline. Enable online features in Settings.'
              : 'Automatic progress checks work offline. Connect to sync detected unlocks.'}
          </p>
          <button type="button" className="collect-button secondary" disabled={connectDisabled} onClick={onConnect}>
            Connect collection account
          </button>
        </>
      )}
    </div>
  );
}
