// The reload dialog's confirm action, the App's report of the active tab's
// external status, and the question the close flow puts about a changed file.
import { useDocumentStore } from '..';
import { readTextFile } from '../../platform';
import { notify, notifyError } from '../documentIo';
import { closeReloadDialog, openReloadDialog, whenReloadDialogClosed } from './reloadDialogState';

/**
 * Replaces the active tab's text with its file's (the person chose to drop
 * the editor's changes), closes the dialog and says so. Does nothing for an
 * untitled tab or when the tab changed path meanwhile; a failure is shown
 * and the dialog stays open.
 */
export async function reloadActiveTab(): Promise<void> {
  const tab = useDocumentStore.getState().getActive();
  const path = tab.path;
  if (path === null) return;
  try {
    const file = await readTextFile(path);
    const store = useDocumentStore.getState();
    if (!store.tabs.some((t) => t.id === tab.id && t.path === path)) return;
    store.loadFromDisk(tab.id, path, file.content, file.encoding, file.fileIdentity);
    closeReloadDialog();
    notify('toast.reloaded', 'success');
  } catch (error) {
    notifyError(error);
  }
}

/**
 * Called when another tab (or another path) became active: reports the new
 * active tab's status. "conflict" shows its error and the reload dialog
 * (an open one stays open, now for this tab); otherwise the dialog closes,
 * and "unavailable" shows the missing-file error.
 */
export function showActiveTabStatus(): void {
  const status = useDocumentStore.getState().getActive().externalStatus;
  if (status === 'conflict') {
    notify('error.externalConflict', 'error');
    openReloadDialog();
    return;
  }
  closeReloadDialog();
  if (status === 'unavailable') notify('error.externalFileMissing', 'error');
}

/**
 * Puts a tab whose file changed on disk to the person: activates it, shows
 * the reload dialog and resolves when the dialog closes, with true when the
 * tab then holds no unsaved changes (the person reloaded it, or it is gone)
 * and false when they kept their text.
 */
export async function askReloadChangedFile(tabId: string): Promise<boolean> {
  useDocumentStore.getState().activateTab(tabId);
  openReloadDialog();
  await whenReloadDialogClosed();
  const tab = useDocumentStore.getState().tabs.find((t) => t.id === tabId);
  return tab === undefined || !tab.dirty;
}
