// Listing one folder for the workspace tree.
import { listDir, type DirEntry } from '../../platform';
import { shownEntries } from './treeRows';

/**
 * A folder's entries as the tree shows them (`shownEntries`: folders but
 * the asset folder, then documents); nothing when it cannot be listed.
 * Each listing is recorded as the performance measure
 * "vorlane:tree:list-dir", so a benchmark can count what a burst of folder
 * changes costs.
 */
export async function listFolder(folder: string): Promise<DirEntry[]> {
  const start = performance.now();
  try {
    return shownEntries(await listDir(folder));
  } catch {
    return [];
  } finally {
    try {
      performance.measure('vorlane:tree:list-dir', { start, end: performance.now() });
    } catch {
      // A page without User Timing level 3 keeps no figures.
    }
  }
}
