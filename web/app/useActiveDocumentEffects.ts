// What follows the active document, whenever the active tab, its path or
// the interface language changes: the window title, the stored last file,
// the report of its external status, and a re-check of the open documents
// against their files.
import { useEffect, useRef } from 'react';
import type { Locale } from '../base/messages';
import { setWindowTitle } from '../shell';
import { clearLastFile, storeLastFile } from '../workspace/documentIo';
import { showActiveTabStatus } from '../workspace/externalChanges';
import { useDocumentStore } from '../workspace';
import { appCommands } from './appCommands';

/**
 * `startupPending`: while the start-up runs, an untitled active tab does not
 * forget the last file (the blank window of a start must not forget the
 * file that start is about to reopen).
 */
export function useActiveDocumentEffects(
  activeId: string,
  activePath: string | null,
  locale: Locale,
  startupPending: boolean,
): void {
  const pending = useRef(startupPending);
  pending.current = startupPending;

  useEffect(() => {
    setWindowTitle(activePath);
    const tab = useDocumentStore.getState().getActive();
    if (tab.path !== null) {
      if (!tab.externalDocument && !tab.sampleDocument) storeLastFile(tab.path);
    } else if (!pending.current) {
      clearLastFile();
    }
    showActiveTabStatus();
    void appCommands.handleExternalChange();
  }, [activeId, activePath, locale]);
}
