// What holds a game page's buttons back right now. Each button lists the reasons that disable it
// (`disabledBy`) and is disabled while any of them holds.

export function gameBlockers({ native, busy, downloading, preparation, running, uninstall }) {
  return {
    host: !native,
    busy: Boolean(busy),
    download: Boolean(downloading),
    preparing: preparation?.status === 'preparing',
    running: Boolean(running),
    // The core removes the game's files right now, or an uninstall stopped part-way.
    uninstalling: uninstall === 'running',
    interrupted: uninstall === 'interrupted',
  };
}

export const isBlocked = (disabledBy, blockers) => disabledBy.some((reason) => blockers[reason]);

/** "Prepare original data" and "Rebuild original data" in the requirements block. */
export const PREPARE_DISABLED_BY = ['host', 'busy', 'download', 'preparing', 'running'];
