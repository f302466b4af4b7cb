// The close flow from mount to unmount: while the App listens for the
// window's close requests the window does not close by itself; each request
// runs `closeMainWindow`, which destroys the window at its end.
import { useRef, type MutableRefObject } from 'react';
import { flushSettings, getRestoreLastFile } from '../base/settings';
import { getLocale, translate } from '../base/messages';
import { flushPendingEditorChanges } from '../editor';
import { getCurrentWindow } from '../platform';
import { answerUnavailableDraft } from '../workspace/session';
import { askReloadChangedFile } from '../workspace/externalChanges';
import { askSaveChanges, isClosingTabs } from '../workspace/documentIo';
import { useDocumentStore } from '../workspace';
import { appCommands } from './appCommands';
import { closeMainWindow } from './closeMainWindow';
import { useBackendSubscription } from './useBackendSubscription';
import type { StartupSession } from './useStartup';

/** Answers the main window's close requests; `showError` shows what keeps it open. */
export function useCloseFlow(
  session: MutableRefObject<StartupSession | null>,
  showError: (error: unknown) => void,
): void {
  const showErrorRef = useRef(showError);
  showErrorRef.current = showError;
  useBackendSubscription(() => {
    const appWindow = getCurrentWindow();
    return appWindow.onCloseRequested(() => {
      void closeMainWindow({
        isClosingTabs,
        flushEditorChanges: flushPendingEditorChanges,
        flushSettings,
        cancelDraftQuestion: () => answerUnavailableDraft('cancel'),
        startupDone: () => session.current?.done.promise ?? Promise.resolve(),
        tabs: () => useDocumentStore.getState().tabs,
        activateTab: (id) => useDocumentStore.getState().activateTab(id),
        saveTab: (id) => appCommands.saveTab(id),
        askReloadChangedFile,
        askSaveChanges,
        closeTab: (id) => useDocumentStore.getState().closeTab(id),
        restoreLastFile: getRestoreLastFile,
        backup: () => session.current?.state.backup ?? null,
        backupUnavailableText: () => translate(getLocale(), 'error.sessionBackupUnavailable'),
        destroyWindow: () => appWindow.destroy(),
        showError: (error) => showErrorRef.current(error),
      });
    });
  }, showError);
}
