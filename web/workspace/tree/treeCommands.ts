// What the workspace tree does to files, with the rest of the page kept in
// step: creating, renaming, moving, copying and deleting documents and
// folders, and what follows for open tabs, the recent list and the stored
// last file. Each operation answers whether it succeeded; failures are
// shown as error toasts.
import { getLocale, translate } from '../../base/messages';
import { getConfirmDelete, getConfirmDiscard } from '../../base/settings';
import { emitToast, errorMessage, diskTextForTab } from '../../base';
import {
  createDir,
  createFile,
  isCommandError,
  readTextFile,
  removePath,
  renamePath,
  type TextFileContent,
} from '../../platform';
import {
  deleteDocument,
  discardPendingImages,
  replaceLinks,
  transferDocumentWithLinks,
} from '../assets';
import {
  useDocumentStore,
  type DocumentTab,
  baseName,
  dirName,
  isSameOrInside,
  isValidFileName,
  joinPath,
  rebasePath,
  rebaseRecentFiles,
  removeRecentInside,
  refreshWorkspaceTree,
  removeWorkspaceRoot,
} from '..';
import {
  clearLastFile,
  getLastFile,
  storeLastFile,
  loadFile,
  raiseNavigationSeq,
  renameOpenDocument,
  newDocumentText,
  trackPendingMove,
} from '../documentIo';
import { askFileConflict, askTreeConfirm } from './treeQuestions';

export type TransferKind = 'cut' | 'copy';

/** The result of a transfer: the new path, and whether the tree should start renaming it. */
export interface TransferOutcome {
  path: string;
  rename: boolean;
}

function showError(error: unknown): void {
  emitToast(errorMessage(error), 'error');
}

function invalidName(): false {
  emitToast(translate(getLocale(), 'error.invalidFileName'), 'error');
  return false;
}

const documentName = /\.(md|markdown|txt)$/i;

/** Creates a document with the new-document text and opens it. */
export async function treeCreateFile(parent: string, name: string): Promise<boolean> {
  if (!isValidFileName(name)) return invalidName();
  try {
    await createFile(parent, name, newDocumentText());
  } catch (error) {
    showError(error);
    return false;
  }
  refreshWorkspaceTree();
  await loadFile(joinPath(parent, name));
  return true;
}

export async function treeCreateFolder(parent: string, name: string): Promise<boolean> {
  if (!isValidFileName(name)) return invalidName();
  try {
    await createDir(parent, name);
  } catch (error) {
    showError(error);
    return false;
  }
  refreshWorkspaceTree();
  return true;
}

/**
 * Moves tabs, recent entries and the last file from `oldPath` (and below)
 * to `newPath`; each open tab moves as a renamed open document.
 */
function followMove(oldPath: string, newPath: string): void {
  for (const tab of useDocumentStore.getState().tabs) {
    if (tab.path !== null && isSameOrInside(tab.path, oldPath)) {
      renameOpenDocument(tab.id, tab.path, rebasePath(tab.path, oldPath, newPath));
    }
  }
  rebaseRecentFiles(oldPath, newPath);
  const last = getLastFile();
  if (last !== null) {
    const moved = rebasePath(last, oldPath, newPath);
    if (moved !== last) storeLastFile(moved);
  }
}

/** Renames a file or folder; an unchanged or empty name does nothing (false). */
export async function treeRename(path: string, name: string): Promise<boolean> {
  if (name === '' || name === baseName(path)) return false;
  if (!isValidFileName(name)) return invalidName();
  try {
    await trackPendingMove(path, async () => {
      await renamePath(path, name);
      followMove(path, joinPath(dirName(path), name));
    });
  } catch (error) {
    showError(error);
    return false;
  }
  refreshWorkspaceTree();
  return true;
}

/**
 * How an open tab follows its document moved by a cut-and-paste: a clean
 * tab takes the new file's text; a dirty one keeps its text with the same
 * link rewrites the new file got, and the new file's text as its disk
 * baseline (so neither a reload question nor a save conflict follows).
 */
export function movedTabUpdate(
  tab: Pick<DocumentTab, 'content' | 'dirty' | 'lineEnding'>,
  disk: string,
  replacements: ReadonlyMap<string, string>,
): { content: string; diskContent: string; reload: boolean } {
  const diskContent = diskTextForTab(disk, tab.lineEnding);
  if (!tab.dirty) return { content: diskContent, diskContent, reload: true };
  return { content: replaceLinks(tab.content, replacements), diskContent, reload: false };
}

async function followMovedDocument(
  oldPath: string,
  newPath: string,
  replacements: ReadonlyMap<string, string>,
): Promise<void> {
  followMove(oldPath, newPath);
  const store = useDocumentStore.getState();
  const tab = store.tabs.find((t) => t.path === newPath);
  if (!tab) return;
  let disk: TextFileContent;
  try {
    disk = await readTextFile(newPath);
  } catch {
    return;
  }
  const current = useDocumentStore.getState().tabs.find((t) => t.id === tab.id);
  if (!current || current.path !== newPath) return;
  const update = movedTabUpdate(current, disk.content, replacements);
  if (update.reload) {
    store.loadFromDisk(current.id, newPath, disk.content, disk.encoding, disk.fileIdentity);
    return;
  }
  if (update.content !== current.content) store.updateContent(current.id, update.content);
  store.markSaved(current.id, newPath, update.diskContent, disk.encoding, disk.fileIdentity);
}

/**
 * Pastes a document into a folder (cut: move, copy: copy) with its images.
 * A taken name asks the import-conflict question: cancel gives null,
 * "overwrite" and "rename" repeat the transfer, and after "rename" the new
 * file is renamed inline. Other failures propagate.
 */
async function transferOnce(
  source: string,
  folder: string,
  kind: TransferKind,
): Promise<TransferOutcome | null> {
  const mode = kind === 'cut' ? 'move' : 'copy';
  let result;
  let rename = false;
  try {
    result = await transferDocumentWithLinks(source, folder, mode);
  } catch (error) {
    if (!isCommandError(error, 'file_exists')) throw error;
    const choice = await askFileConflict(baseName(source));
    if (choice === 'cancel') return null;
    rename = choice === 'rename';
    result = await transferDocumentWithLinks(source, folder, mode, choice);
  }
  if (mode === 'move' && result.path !== source) {
    await followMovedDocument(source, result.path, result.replacements);
  }
  return { path: result.path, rename };
}

/**
 * Pastes a document into a folder (see `transferOnce`). A move counts as
 * the program's own until its tab has followed it, so the file watch's
 * report of the old path gone raises no question or error about it.
 */
export function treeTransfer(
  source: string,
  folder: string,
  kind: TransferKind,
): Promise<TransferOutcome | null> {
  const transfer = () => transferOnce(source, folder, kind);
  return kind === 'cut' ? trackPendingMove(source, transfer) : transfer();
}

/**
 * Deletes a file or folder after the questions the preferences ask for
 * (delete, then discarding unsaved changes of affected tabs). Documents go
 * with their orphaned images; affected tabs close without a save question.
 */
export async function treeDelete(path: string, isFolder: boolean): Promise<boolean> {
  const locale = getLocale();
  if (getConfirmDelete()) {
    const key = isFolder ? 'confirm.deleteFolder' : 'confirm.deleteFile';
    if (!(await askTreeConfirm(translate(locale, key, { name: baseName(path) })))) return false;
  }
  const affected = useDocumentStore
    .getState()
    .tabs.filter(
      (tab) => tab.path !== null && (isFolder ? isSameOrInside(tab.path, path) : tab.path === path),
    );
  if (getConfirmDiscard() && affected.some((tab) => tab.dirty)) {
    if (!(await askTreeConfirm(translate(locale, 'confirm.discard')))) return false;
  }
  try {
    if (!isFolder && documentName.test(path)) await deleteDocument(path);
    else await removePath(path);
  } catch (error) {
    showError(error);
    return false;
  }
  removeRecentInside(path);
  const last = getLastFile();
  if (last !== null && isSameOrInside(last, path)) clearLastFile();
  if (affected.length > 0) raiseNavigationSeq();
  for (const tab of affected) {
    discardPendingImages(tab.id);
    useDocumentStore.getState().closeTab(tab.id);
  }
  refreshWorkspaceTree();
  return true;
}

export function treeRemoveRoot(root: string): void {
  removeWorkspaceRoot(root);
}

export function treeOpen(path: string): void {
  void loadFile(path);
}
