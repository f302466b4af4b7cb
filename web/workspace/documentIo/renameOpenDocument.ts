// Moving an open document's tab to a new path after its file was renamed
// (by another program, the workspace tree, or found again on open).
import { useDocumentStore, rebasePath, rebaseRecentFiles, refreshWorkspaceTree } from '..';
import { getLastFile, storeLastFile } from './lastFile';
import { findTab, otherTabHasPath } from './tabLookup';

/**
 * Gives tab `id` the new path, and moves the recent entries and the stored
 * last file with it. Refused (false) when the tab does not hold exactly
 * `oldPath`, or another tab already has the new path.
 */
export function renameOpenDocument(id: string, oldPath: string, newPath: string): boolean {
  const tab = findTab(id);
  if (!tab || tab.path !== oldPath) return false;
  if (otherTabHasPath(id, newPath)) return false;
  useDocumentStore.getState().setPath(id, newPath);
  rebaseRecentFiles(oldPath, newPath);
  const lastFile = getLastFile();
  if (lastFile !== null) {
    const moved = rebasePath(lastFile, oldPath, newPath);
    if (moved !== lastFile) storeLastFile(moved);
  }
  refreshWorkspaceTree();
  return true;
}
