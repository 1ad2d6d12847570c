// Loads a page module on first use, its style sheets before the module runs. Each dependency
// is an import action that is run once and shared by every module that needs it.

const loaded = new Map();

function once(load) {
  if (!loaded.has(load)) {
    const promise = Promise.resolve().then(load);
    promise.catch(() => loaded.delete(load));
    loaded.set(load, promise);
  }
  return loaded.get(load);
}

export async function loadLazyModule(importModule, dependencies = []) {
  await Promise.all(dependencies.map(once));
  return once(importModule);
}
