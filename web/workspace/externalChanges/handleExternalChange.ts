// Re-checking the open documents against their files after something may
// have changed on disk: follows a renamed file by its identity, takes over
// the disk text of a clean tab, marks a tab with unsaved edits "conflict"
// (its text is never replaced without the person's choice) and a tab whose
// file cannot be read "unavailable". A file whose stamp is the one the tab
// took before its last read is not read again: it still holds that text.
// A file the program itself is moving is not called lost: its tab follows.
import { hasPendingWriteTo, isPendingWrite, useDocumentStore, type DocumentTab } from '..';
import {
  fileStamp,
  findRenamedFile,
  isCommandError,
  readTextFile,
  type TextFileContent,
} from '../../platform';
import { documentAppHost, notify, isPendingMove, renameOpenDocument } from '../documentIo';
import { diskTextForTab } from '../../base';
import {
  externalChecksMounted,
  pruneCheckCounters,
  takeCheckTicket,
  ticketIsCurrent,
  type CheckTicket,
} from './checkGuard';
import { decideExternalChange } from './decision';
import { openReloadDialog } from './reloadDialogState';

const store = useDocumentStore.getState;

/** The tab while the check may still act on it: same id, exactly the expected path. */
function stillFound(ticket: CheckTicket, path: string): DocumentTab | undefined {
  if (!ticketIsCurrent(ticket)) return undefined;
  return store().tabs.find((t) => t.id === ticket.tabId && t.path === path);
}

function isActive(id: string): boolean {
  return store().getActive().id === id;
}

/**
 * After a missing-file read: the file's new path and text when the tab's
 * file was renamed within its folder (same identity) and the tab moved
 * there, else null.
 */
async function followRename(
  ticket: CheckTicket,
  path: string,
  identity: string,
): Promise<{ path: string; file: TextFileContent } | null> {
  const renamed = await findRenamedFile(path, identity);
  if (renamed === null || !stillFound(ticket, path)) return null;
  const file = await readTextFile(renamed);
  if (file.fileIdentity !== identity || !stillFound(ticket, path)) return null;
  if (!renameOpenDocument(ticket.tabId, path, renamed)) return null;
  return { path: renamed, file };
}

/**
 * The file still holds what the tab last read (same stamp): the tab's own
 * text decides, without reading the file.
 */
function applyUnchangedFile(ticket: CheckTicket, path: string, stamp: string): void {
  const tab = stillFound(ticket, path);
  // A save or reload meanwhile gave the tab another text; its own check follows.
  if (!tab || tab.diskStamp !== stamp) return;
  if (tab.content === tab.diskContent) {
    // 'markSaved' with the text the tab already holds: only a stale status
    // or dirty flag has anything to change.
    if (tab.dirty || tab.externalStatus) {
      store().markSaved(tab.id, path, tab.diskContent, undefined, undefined, tab.diskStamp);
    }
    return;
  }
  // 'clearStatus': the edits stand on a file nobody else changed.
  store().setExternalStatus(tab.id, undefined);
}

/** `stamp`: the file's stamp taken before `file` was read (null: none). */
function applyFile(
  ticket: CheckTicket,
  path: string,
  file: TextFileContent,
  stamp: string | null,
): void {
  // Edits an editor still holds back (a code block writes its code after a
  // typing pause) are the tab's edits: reported first, they make the tab
  // modified, and a modified tab is never replaced without the person's
  // choice. Left held, the tab would look clean and be reloaded, and the
  // editor going away with the old text would report them over the new one.
  documentAppHost().flushEditorChanges();
  const tab = stillFound(ticket, path);
  // What a write of ours is putting there (whole, or part-way) is no outside
  // change; the save's answer settles the tab.
  if (!tab || isPendingWrite(path, file.content) || hasPendingWriteTo(path)) return;
  const diskText = diskTextForTab(file.content, tab.lineEnding);
  const action = decideExternalChange({
    diskText,
    content: tab.content,
    diskContent: tab.diskContent,
    dirty: tab.dirty,
  });
  switch (action) {
    case 'markSaved':
      store().markSaved(tab.id, path, diskText, file.encoding, file.fileIdentity, stamp);
      return;
    case 'clearStatus':
      store().setExternalStatus(tab.id, undefined);
      if (stamp !== null && tab.diskStamp !== stamp) {
        store().setDocumentOptions(tab.id, { diskStamp: stamp });
      }
      return;
    case 'conflict':
      store().setExternalStatus(tab.id, 'conflict');
      if (isActive(tab.id) && tab.externalStatus !== 'conflict') openReloadDialog();
      return;
    case 'reload':
      store().loadFromDisk(tab.id, path, file.content, file.encoding, file.fileIdentity, stamp);
      if (isActive(tab.id)) notify('toast.externalReload');
  }
}

async function checkTab(tabId: string, originalPath: string): Promise<void> {
  if (!externalChecksMounted()) return;
  const ticket = takeCheckTicket(tabId);
  let path = originalPath;
  try {
    const known = store().tabs.find((t) => t.id === tabId)?.diskStamp;
    let stamp = await fileStamp(path).catch(() => null);
    if (known !== undefined && stamp === known) {
      applyUnchangedFile(ticket, path, stamp);
      return;
    }
    let file: TextFileContent;
    try {
      file = await readTextFile(path);
    } catch (failure) {
      const identity = store().tabs.find((t) => t.id === tabId)?.fileIdentity;
      if (!isCommandError(failure, 'file_not_found') || !identity) throw failure;
      const moved = await followRename(ticket, path, identity).catch(() => null);
      if (!moved) throw failure;
      path = moved.path;
      file = moved.file;
      stamp = null;
    }
    applyFile(ticket, path, file, stamp);
  } catch {
    const tab = stillFound(ticket, path);
    // Our own move of the file: its tab follows once the move has finished.
    if (!tab || isPendingMove(path)) return;
    store().setExternalStatus(tab.id, 'unavailable');
    if (isActive(tab.id) && tab.externalStatus !== 'unavailable') {
      notify('error.externalFileMissing', 'error');
    }
  }
}

/**
 * Checks every tab that has a path against its file, all in parallel, and
 * resolves when all checks have finished. Never rejects. Does nothing while
 * the App is torn down; a check overtaken by a newer one of the same tab, or
 * whose tab closed or changed path meanwhile, stands down silently.
 */
export async function handleExternalChange(): Promise<void> {
  const tabs = store().tabs;
  pruneCheckCounters(new Set(tabs.map((t) => t.id)));
  await Promise.all(
    tabs
      .filter((t): t is DocumentTab & { path: string } => t.path !== null)
      .map((t) => checkTab(t.id, t.path).catch(() => undefined)),
  );
}
