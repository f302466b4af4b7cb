// Saving a tab to its file (or to a chosen path for an untitled tab), and
// Save As. A save never changes the editor's text: a failure leaves the tab
// as it was, dirty, and says why; a file that changed on disk behind the
// editor is never overwritten by `saveTab` (the back end checks again at the
// moment of writing).
import {
  copyAssetsForNewPath,
  releaseWrittenImages,
  removeOrphanedAssets,
  removeWrittenImages,
  replaceLinks,
  writePendingImages,
  type AssetCopyResult,
  type WrittenImage,
} from '../assets';
import {
  useDocumentStore,
  defaultEncoding,
  type DocumentTab,
  addRecentFile,
  noteTabTextVersion,
  tabEditor,
  writeTextFileTracked,
} from '..';
import {
  pickSavePath,
  diskTextForTab,
  keepLineBreaks,
  normalizeLineBreaks,
  sameString,
  toDiskText,
} from '../../base';
import { documentAppHost } from './appHost';
import { CommandError, isCommandError, readTextFile } from '../../platform';
import { storeLastFile } from './lastFile';
import { notify, notifyError } from './notify';
import { tabToSave } from './openingFiles';
import { findTab, isActiveTab, otherTabHasPath } from './tabLookup';

/**
 * The text to write for `content` in the tab's style: a CRLF document ends
 * every line with CRLF; a file read with lines ending in different ways
 * keeps each line's own break where the line is still there (the editor
 * holds line feeds only, and would otherwise write all of them as LF).
 */
function diskForm(tab: DocumentTab, content: string): string {
  if (tab.lineEnding === 'crlf') return toDiskText(content, 'crlf');
  return keepLineBreaks(content, tab.diskContent);
}

/** The text a tab holds after writing `written` in its style (the form `diskContent` keeps). */
function savedForm(tab: DocumentTab, written: string): string {
  return tab.lineEnding === 'crlf' ? normalizeLineBreaks(written) : written;
}

function afterSave(id: string, target: string): void {
  addRecentFile(target);
  if (isActiveTab(id)) {
    documentAppHost().setWindowTitle(target);
    storeLastFile(target);
  }
  notify('toast.saved', 'success');
}

/**
 * Compares the file with the text the tab last read or wrote (in the tab's
 * line-ending style). Resolves with the file's text as the back end reads
 * it, to be sent as `expectedContent`; a difference marks the tab
 * "conflict" and rejects as the write itself would have been refused
 * ("file_changed").
 */
async function checkDiskUnchanged(id: string, path: string): Promise<string> {
  const disk = await readTextFile(path);
  const tab = findTab(id);
  if (tab && diskTextForTab(disk.content, tab.lineEnding) !== tab.diskContent) {
    useDocumentStore.getState().setExternalStatus(id, 'conflict');
    throw new CommandError('write_text_file', 'file_changed');
  }
  return disk.content;
}

/** The saves of `saveTab` that have not ended, by tab id. */
const savesInFlight = new Map<string, Promise<string | null>>();
/** The save asked for while one of the same tab runs, by tab id: one for any number of asks. */
const savesQueued = new Map<string, Promise<string | null>>();

/**
 * Saves a tab (default: the active one) and resolves with the saved path, or
 * null when nothing was saved. An untitled tab asks for a path first. A save
 * onto another open tab's file is refused ("tabs.pathOpen"). A tab with a
 * path is compared with its file first: if another program changed it the
 * tab becomes "conflict"; if it is gone, "unavailable"; either way nothing is
 * written. A CRLF document is written with CRLF line breaks. Images written
 * for a failed save are removed again.
 *
 * The text written is the tab's text when the save starts; the tab takes
 * edits all along, and what was typed while the back end wrote stays in
 * the tab, unsaved. A save asked for while one of the same tab runs waits
 * for it (its file may be half rewritten meanwhile), then saves again only
 * when that save succeeded and the tab has edits it did not write; it
 * answers the running save's result otherwise. The blank tab of an empty
 * window is never saved: asked for while a file is being opened, the save
 * waits and saves that file's tab (`tabToSave`).
 */
export async function saveTab(id?: string): Promise<string | null> {
  const tab = await tabToSave(id);
  if (!tab) return null;
  const tabId = tab.id;
  const queued = savesQueued.get(tabId);
  if (queued) return queued;
  const running = savesInFlight.get(tabId);
  if (!running) return startSave(tabId);
  const next = running.then((saved) => {
    savesQueued.delete(tabId);
    documentAppHost().flushEditorChanges();
    if (saved === null || findTab(tabId)?.dirty !== true) return saved;
    return startSave(tabId);
  });
  savesQueued.set(tabId, next);
  return next;
}

function startSave(tabId: string): Promise<string | null> {
  const save = saveTabOnce(tabId).finally(() => {
    if (savesInFlight.get(tabId) === save) savesInFlight.delete(tabId);
  });
  savesInFlight.set(tabId, save);
  return save;
}

async function saveTabOnce(tabId: string): Promise<string | null> {
  documentAppHost().flushEditorChanges();
  const store = useDocumentStore.getState;
  const tab = findTab(tabId);
  if (!tab) return null;
  // What is written: the text as it stands now, with the editor's version
  // of it, so the tab keeps comparing through its editor once it is saved.
  const text = tab.content;
  const textVersion = tabEditor(tabId)?.textVersion(text) ?? null;
  // Keys typed from here on are an undo step apart from those written.
  if (textVersion) tabEditor(tabId)?.closeUndoStep();
  const hadPath = tab.path;

  let target = hadPath;
  if (target === null) {
    try {
      target = await pickSavePath();
    } catch (error) {
      notifyError(error);
      return null;
    }
    if (target === null) return null;
  }
  if (otherTabHasPath(tabId, target)) {
    notify('tabs.pathOpen', 'error');
    return null;
  }

  let written: WrittenImage[] = [];
  let previousDiskText = '';
  let savedText: string;
  let identity: string | null;
  let encoding = tab.encoding;
  try {
    const expectedContent = hadPath === null ? undefined : await checkDiskUnchanged(tabId, target);
    if (!findTab(tabId)) return null;
    written = await writePendingImages(target, text, tabId);
    const current = findTab(tabId) ?? tab;
    previousDiskText = current.diskContent;
    encoding = current.encoding;
    const content = diskForm(current, text);
    savedText = savedForm(current, content);
    identity = await writeTextFileTracked(target, content, encoding, expectedContent);
  } catch (error) {
    if (isCommandError(error, 'file_not_found')) store().setExternalStatus(tabId, 'unavailable');
    if (isCommandError(error, 'file_changed')) store().setExternalStatus(tabId, 'conflict');
    await removeWrittenImages(written);
    notifyError(error);
    return null;
  }

  releaseWrittenImages(written);
  store().markSaved(tabId, target, savedText, encoding, identity);
  if (textVersion && findTab(tabId)?.dirty && sameString(savedText, text)) {
    // Edits typed during the write: the editor no longer holds the saved
    // text, but its version from the start of the save still stands for it.
    noteTabTextVersion(tabId, 'disk', savedText, textVersion);
  }
  tabEditor(tabId)?.refreshPreview();
  if (hadPath !== null && hadPath === target) {
    try {
      await removeOrphanedAssets(target, previousDiskText, savedText);
    } catch (error) {
      notifyError(error);
    }
  }
  afterSave(tabId, target);
  return target;
}

/**
 * Saves the active tab under a path the user picks, in UTF-8 without a
 * byte-order mark whatever its encoding was (its line-ending style stays).
 * The images its text links in the old asset folder are copied beside the
 * new path and the links rewritten; a failure undoes the copy and the
 * written images. Resolves with the new path, or null. As with `saveTab`,
 * the tab takes edits while the back end writes, and those stay unsaved;
 * the blank tab of an empty window is never written (`tabToSave`).
 */
export async function saveAs(): Promise<string | null> {
  const tab = await tabToSave();
  if (!tab) return null;
  documentAppHost().flushEditorChanges();
  const store = useDocumentStore.getState;
  const tabId = tab.id;
  let chosen: string | null;
  try {
    chosen = await pickSavePath(tab.path);
  } catch (error) {
    notifyError(error);
    return null;
  }
  if (chosen === null) return null;
  if (otherTabHasPath(tabId, chosen)) {
    notify('tabs.pathOpen', 'error');
    return null;
  }

  const encoding = { ...defaultEncoding };
  let copy: AssetCopyResult | null = null;
  let written: WrittenImage[] = [];
  let identity: string | null;
  let savedText: string;
  try {
    const source = findTab(tabId) ?? tab;
    copy = await copyAssetsForNewPath(source.path, chosen, source.content);
    written = await writePendingImages(chosen, copy.content, tabId);
    const content = diskForm(source, copy.content);
    savedText = savedForm(source, content);
    identity = await writeTextFileTracked(chosen, content, encoding);
  } catch (error) {
    await removeWrittenImages(written);
    if (copy) await copy.rollback();
    notifyError(error);
    return null;
  }

  releaseWrittenImages(written);
  tabEditor(tabId)?.refreshPreview();
  const current = findTab(tabId);
  if (current) {
    if (copy.replacements.size > 0) {
      const rewritten = replaceLinks(current.content, copy.replacements);
      if (rewritten !== current.content) store().updateContent(tabId, rewritten);
    }
    store().markSaved(tabId, chosen, savedText, encoding, identity);
  }
  afterSave(tabId, chosen);
  return chosen;
}
