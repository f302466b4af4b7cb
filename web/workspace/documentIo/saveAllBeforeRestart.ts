// Saving everything before the application restarts for an update.
import { flushSettings, getRestoreLastFile } from '../../base/settings';
import { useDocumentStore, type DocumentTab } from '..';
import { documentAppHost } from './appHost';
import { text } from './notify';
import { saveTab } from './saveTab';
import { findTab } from './tabLookup';

/**
 * Saves, one after the other, every dirty tab that has a path or is the
 * sample document, and with `restoreLastFile` off every other dirty tab too
 * (untitled ones through the save dialog); with it on, untitled drafts
 * survive in the session backup, which is flushed last (and must exist:
 * otherwise this fails with "error.sessionBackupUnavailable"). Resolves
 * false at the first failed save, else whether no such tab is still dirty.
 */
export async function saveAllBeforeRestart(): Promise<boolean> {
  const host = documentAppHost();
  await host.whenStartupDone();
  await flushSettings();
  const keepDrafts = getRestoreLastFile();
  const mustSave = (tab: DocumentTab) =>
    tab.dirty && (tab.path !== null || tab.sampleDocument || !keepDrafts);
  const ids = useDocumentStore
    .getState()
    .tabs.filter(mustSave)
    .map((t) => t.id);
  for (const id of ids) {
    const tab = findTab(id);
    if (!tab || !mustSave(tab)) continue;
    if ((await saveTab(id)) === null) return false;
  }
  if (keepDrafts) {
    const backup = host.sessionBackup();
    if (!backup) throw new Error(text('error.sessionBackupUnavailable'));
    await backup.flush();
  }
  return !useDocumentStore.getState().tabs.some(mustSave);
}
