// Whether a cached release offers something new for a managed installation.

export function assetDownloadBytes(asset) {
  return (asset?.size || 0) + (asset?.dependency?.bytes || 0);
}

const managedAssets = (release) => (release?.assets || []).filter((asset) => asset && asset.managed);

export function hasManagedUpdate(entry, release) {
  if (!entry?.managed || !release) return false;
  return managedAssets(release).some(
    (asset) =>
      entry.releaseId !== release.releaseId ||
      entry.assetId !== asset.id ||
      entry.packageSha256 !== asset.sha256 ||
      (entry.dependencySha256 ?? null) !== (asset.dependency?.sha256 ?? null),
  );
}

export function lacksManagedPackage(entry, release) {
  if (!entry?.managed || !release) return false;
  if (managedAssets(release).length > 0) return false;
  const stillListed =
    entry.releaseId === release.releaseId &&
    (release.assets || []).some((asset) => asset && asset.id === entry.assetId);
  return !stillListed;
}
