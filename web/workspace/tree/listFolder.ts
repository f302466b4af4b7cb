// Listing one folder for the workspace tree: the whole listing, or its head
// for the first screen of a folder just opened.
import { listDir, listDirHead, type DirEntry } from '../../platform';
import { shownEntries } from './treeRows';

/**
 * How many entries of a folder the tree asks for first when it opens it:
 * more rows than the tallest screen shows, so the first screen is whole
 * while the rest of a large folder is on its way.
 */
export const folderHeadEntries = 200;

/** Records one listing as a performance measure, where the page keeps them. */
function measureSince(name: string, start: number): void {
  try {
    performance.measure(name, { start, end: performance.now() });
  } catch {
    // A page without User Timing level 3 keeps no figures.
  }
}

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
    measureSince('vorlane:tree:list-dir', start);
  }
}

export interface FolderHead {
  /** The shown entries among the folder's first `folderHeadEntries`. */
  entries: DirEntry[];
  /** Whether those were all the folder's entries (no whole listing needed). */
  complete: boolean;
}

/**
 * The shown entries of a folder's head (its first `folderHeadEntries` in
 * listing order). A folder that cannot be listed gives nothing and counts
 * as complete, as a failed `listFolder` does. Recorded as the measure
 * "vorlane:tree:list-dir-head".
 */
export async function listFolderHead(folder: string): Promise<FolderHead> {
  const start = performance.now();
  try {
    const head = await listDirHead(folder, folderHeadEntries);
    return { entries: shownEntries(head.entries), complete: head.total <= head.entries.length };
  } catch {
    return { entries: [], complete: true };
  } finally {
    measureSince('vorlane:tree:list-dir-head', start);
  }
}
