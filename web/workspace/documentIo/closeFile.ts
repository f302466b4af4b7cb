// Closing tabs with the unsaved-changes question, and reopening the last
// closed one.
import { discardPendingImages, pendingImagesOf, registerPendingImages } from '../assets';
import { useDocumentStore, type DocumentTab } from '..';
import { documentAppHost } from './appHost';
import {
  forgetClosedDocument,
  lastClosedDocument,
  rememberClosedDocument,
  type ClosedTabRecord,
} from './lastClosedDocument';
import { storeLastFile } from './lastFile';
import { raiseNavigationSeq } from './navigationSeq';
import { notify } from './notify';
import { askSaveChanges } from './saveChangesPrompt';
import { saveTab } from './saveTab';
import { findTab, findTabByPath } from './tabLookup';

let closingTabs = false;

/** True while `handleCloseFile` runs (the window's close flow waits its turn). */
export function isClosingTabs(): boolean {
  return closingTabs;
}

function closedRecord(tab: DocumentTab): ClosedTabRecord {
  const record: ClosedTabRecord = {
    path: tab.path,
    content: tab.content,
    diskContent: tab.diskContent,
    dirty: tab.dirty,
    mode: tab.mode,
    encoding: { ...tab.encoding },
    lineEnding: tab.lineEnding,
    externalDocument: tab.externalDocument,
    documentEditable: tab.documentEditable,
    sampleDocument: tab.sampleDocument,
    pendingImages: pendingImagesOf(tab.id),
  };
  if (tab.fileIdentity !== undefined) record.fileIdentity = tab.fileIdentity;
  return record;
}

/**
 * Whether the tab may close now: a clean tab may; a dirty one is asked
 * about. "save" closes only after a save that leaves the tab clean.
 * Resolves the tab as it stands after the question, "skip" when it went
 * away meanwhile, or "stop" to end the whole close.
 */
async function settleUnsaved(id: string): Promise<DocumentTab | 'skip' | 'stop'> {
  const tab = findTab(id);
  if (!tab) return 'skip';
  if (!tab.dirty) return tab;
  const answer = await askSaveChanges(tab);
  if (answer === 'cancel') return 'stop';
  if (answer === 'save') {
    if ((await saveTab(id)) === null) return 'stop';
    const saved = findTab(id);
    if (!saved) return 'skip';
    return saved.dirty ? 'stop' : saved;
  }
  return findTab(id) ?? 'skip';
}

/**
 * Closes the given tabs (one id, a list, or by default the active tab) in
 * order, asking about each dirty one (always; the `confirmDiscard`
 * preference does not apply). Cancel, or a save that fails or leaves the tab
 * dirty, ends the whole operation; tabs closed before stay closed. A closed
 * tab with a path or non-blank text fills the reopen slot. Ignored while
 * another close runs or the window is closing.
 */
export async function handleCloseFile(ids?: string | readonly string[]): Promise<void> {
  if (closingTabs || documentAppHost().isAppClosing()) return;
  closingTabs = true;
  try {
    // A widget's source may hold typing not yet written to the document.
    documentAppHost().flushEditorChanges();
    const store = useDocumentStore.getState;
    const list =
      ids === undefined ? [store().getActive().id] : typeof ids === 'string' ? [ids] : ids;
    for (const id of list) {
      const outcome = await settleUnsaved(id);
      if (outcome === 'stop') return;
      if (outcome === 'skip') continue;
      const record = closedRecord(outcome);
      raiseNavigationSeq();
      discardPendingImages(id);
      if (record.path !== null || record.content.trim() !== '') rememberClosedDocument(record);
      store().closeTab(id);
    }
  } finally {
    closingTabs = false;
  }
}

/**
 * Brings the last closed tab back (an open tab of the same path is only
 * activated), with its text, mode, flags and pending images, but not its
 * cursor position.
 */
export function handleReopenClosed(): void {
  const record = lastClosedDocument();
  if (!record) {
    notify('toast.nothingToReopen');
    return;
  }
  raiseNavigationSeq();
  const store = useDocumentStore.getState;
  const wasOpen = record.path !== null && findTabByPath(record.path) !== undefined;
  const id = store().restoreTab(record);
  if (!wasOpen) {
    registerPendingImages(record.pendingImages, id);
    store().setDocumentOptions(id, {
      externalDocument: record.externalDocument,
      documentEditable: record.documentEditable,
      sampleDocument: record.sampleDocument,
    });
  }
  forgetClosedDocument();
  documentAppHost().setWindowTitle(record.path);
  if (record.path !== null && !record.externalDocument) storeLastFile(record.path);
  notify('toast.reopened');
}
