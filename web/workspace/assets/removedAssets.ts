// Asset files removed as orphaned during this run, kept in memory so that an
// image whose link comes back (an undo after the save that removed it) is
// written again by the next save instead of being lost for good.
import { convertFileSrc } from '../../platform';
import { isWindowsStylePath } from '../../base';

/** Folder key → file name → bytes. */
const removed = new Map<string, Map<string, Uint8Array>>();

/** One key per folder under the same rule as `samePath`. */
function folderKey(folder: string): string {
  const trimmed = folder.length > 1 ? folder.replace(/[\\/]+$/, '') : folder;
  return isWindowsStylePath(trimmed) ? trimmed.replace(/\\/g, '/').toLowerCase() : trimmed;
}

/**
 * Reads an asset file's bytes through the page's asset protocol, or null when
 * they cannot be read (the protocol serves image types only).
 */
export async function readAssetBytes(absPath: string): Promise<Uint8Array | null> {
  try {
    const response = await fetch(convertFileSrc(absPath));
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  } catch {
    return null;
  }
}

export function rememberRemovedAsset(folder: string, fileName: string, bytes: Uint8Array): void {
  const key = folderKey(folder);
  const files = removed.get(key) ?? new Map<string, Uint8Array>();
  files.set(fileName, bytes);
  removed.set(key, files);
}

/**
 * The remembered file of a folder that a reference's file name names: an
 * exact name first, else one that differs only in case.
 */
export function findRemovedAsset(
  folder: string,
  fileName: string,
): { fileName: string; bytes: Uint8Array } | null {
  const files = removed.get(folderKey(folder));
  if (!files) return null;
  const exact = files.get(fileName);
  if (exact) return { fileName, bytes: exact };
  const lower = fileName.toLowerCase();
  for (const [name, bytes] of files)
    if (name.toLowerCase() === lower) return { fileName: name, bytes };
  return null;
}

/** Forgets a remembered file once it is back on disk. */
export function forgetRemovedAsset(folder: string, fileName: string): void {
  const key = folderKey(folder);
  const files = removed.get(key);
  if (!files) return;
  files.delete(fileName);
  if (files.size === 0) removed.delete(key);
}

/** Forgets everything; only for tests. */
export function resetRemovedAssetsForTests(): void {
  removed.clear();
}
