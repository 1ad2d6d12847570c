// One slot for a guard that may hold back navigation while a screen has unsaved work.

export function createLeaveGuardSlot() {
  let current = null;
  return {
    register(guard) {
      current = guard;
      return () => {
        if (current === guard) current = null;
      };
    },
    run(action) {
      if (current) current(action);
      else action();
    },
    get active() {
      return current !== null;
    },
  };
}
