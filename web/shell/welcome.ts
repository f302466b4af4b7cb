// When the welcome page shows instead of the editor.
import type { DocumentTab } from '../workspace';

/** How many recent files the welcome page lists. */
export const welcomeRecentLimit = 5;

/**
 * The welcome page shows once the start-up sequence has ended, for an
 * active document that has no path, no text beyond white space and was not
 * dismissed (a new document, an opened file or a restored draft dismiss it).
 */
export function showsWelcome(
  tab: Pick<DocumentTab, 'path' | 'content' | 'welcomeDismissed'> | undefined,
  startupPending: boolean,
): boolean {
  if (startupPending || !tab) return false;
  return tab.path === null && tab.content.trim() === '' && !tab.welcomeDismissed;
}

/** Whether a tab gets an editor panel: it has a path, text, or left the welcome page. */
export function hasEditorPanel(
  tab: Pick<DocumentTab, 'path' | 'content' | 'welcomeDismissed'>,
): boolean {
  return tab.path !== null || tab.content !== '' || tab.welcomeDismissed;
}

/** The last path component for the recent list (split at "/" or "\"). */
export function recentName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}
