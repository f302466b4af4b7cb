// The stored last file ("parvex.lastFile"): the document reopened at the
// next start when no session restores anything.
import { getSetting, removeSetting, setSetting } from '../../base/settings';

const lastFileKey = 'parvex.lastFile';

export function getLastFile(): string | null {
  return getSetting(lastFileKey);
}

/** Stores the path; an unchanged value is not written again. */
export function storeLastFile(path: string): void {
  if (getLastFile() !== path) setSetting(lastFileKey, path);
}

/** Removes the stored last file, when there is one. */
export function clearLastFile(): void {
  if (getLastFile() !== null) removeSetting(lastFileKey);
}
