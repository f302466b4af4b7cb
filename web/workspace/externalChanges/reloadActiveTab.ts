// The reload dialog's confirm action and the App's report of the active
// tab's external status.
import { useDocumentStore } from '../documentStore';
import { readTextFile } from '../../platform';
import { notify, notifyError } from '../documentIo/notify';
import { closeReloadDialog, openReloadDialog } from './reloadDialogState';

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
 * Called when another tab (or another path) became active: closes the reload
 * dialog, then reports the new active tab's status: "conflict" shows its
 * error and opens the dialog again, "unavailable" shows the missing-file
 * error.
 */
export function showActiveTabStatus(): void {
  closeReloadDialog();
  const status = useDocumentStore.getState().getActive().externalStatus;
  if (status === 'conflict') {
    notify('error.externalConflict', 'error');
    openReloadDialog();
  } else if (status === 'unavailable') {
    notify('error.externalFileMissing', 'error');
  }
}
