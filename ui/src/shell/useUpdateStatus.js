// The tester-update status the launcher reports (channel and version for the edition line).
import { useEffect, useState } from 'react';
import { invoke, native } from '../host/bridge.js';
import { UPDATE_STATUS_INTERVAL_MS } from './config.js';

export function useUpdateStatus() {
  const [status, setStatus] = useState(null);
  useEffect(() => {
    if (!native) return undefined;
    let live = true;
    const read = () =>
      invoke('launcher_update_status')
        .then((reply) => live && reply && typeof reply === 'object' && setStatus(reply))
        .catch(() => {
          // The update notice shows its own failures; the edition line keeps the page's version.
        });
    read();
    const timer = setInterval(read, UPDATE_STATUS_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, []);
  return status;
}
