// The recent-files list ("parvex.recent"), as the document commands reach
// it. The list, its limit and the views that show it arrive with the
// workspace sidebar; until then these calls change nothing.

/** Puts the path first in the recent list. */
export function addRecentFile(path: string): void {
  void path;
}

/** Removes exactly this path from the recent list. */
export function removeRecentFile(path: string): void {
  void path;
}

/** Moves the entries at or below `oldPath` to `newPath` after a rename. */
export function rebaseRecentFiles(oldPath: string, newPath: string): void {
  void oldPath;
  void newPath;
}

/** Removes the stored recent list (the settings dialog's "Clear"). */
export function clearRecentFiles(): void {}

/** Cuts the stored recent list to its first `limit` entries; an unreadable list is removed. */
export function trimRecentFiles(limit: number): void {
  void limit;
}
