// Opening a file into a tab, from a dialog, a link, the workspace, the
// command line or a second launch.
import { nextPaint, samePath, pickMarkdownFile } from '../../base';
import { getExternalOpenReadOnly } from '../../base/settings';
import { fileStamp, findRenamedFile, isCommandError, readTextFile } from '../../platform';
import {
  useDocumentStore,
  addRecentFile,
  removeRecentFile,
  forgetPendingScroll,
  scrollEditorToLine,
} from '..';
import { findHeadingLine } from '../../base/markdown';
import { documentAppHost } from './appHost';
import { addDocumentFolder } from './documentFolder';
import { clearLastFile, getLastFile, storeLastFile } from './lastFile';
import { isCurrentNavigation, raiseNavigationSeq } from './navigationSeq';
import { notifyError, text } from './notify';
import { trackOpening } from './openingFiles';
import { renameOpenDocument } from './renameOpenDocument';
import { findTab, findTabByPath, isActiveTab } from './tabLookup';

/** Texts longer than this (in UTF-16 units) reach the store a frame after the read. */
const separateFrameLength = 256 * 1024;

export interface LoadFileOptions {
  /** Opened from outside: the start-up file, a second launch, a file dropped on the window. */
  external?: boolean;
  /** Reopening the last file at start (its folder is not added to the workspace). */
  restore?: boolean;
  /** Heading anchor of a followed link; its presence marks a link-following call. */
  linkAnchor?: string;
}

function scrollToAnchor(tabId: string, anchor: string | undefined, token: number): void {
  if (!anchor || !isCurrentNavigation(token)) return;
  const tab = findTab(tabId);
  if (!tab) return;
  const line = findHeadingLine(tab.content, anchor);
  if (line !== undefined) scrollEditorToLine(tabId, line);
}

/**
 * Reads a file into a tab and shows it. An already open file (any spelling
 * `samePath` accepts) is only activated. A file that an open tab knew under
 * another name (same file identity, found by `find_renamed_file`) moves that
 * tab instead of opening a second one. External opens are read-only previews
 * while `externalOpenReadOnly` is on. When a newer navigation overtook this
 * call, its tab is still added but not activated, and failures are silent.
 * Resolves true when the document is shown; failures are shown as toasts.
 */
export function loadFile(path: string, options: LoadFileOptions = {}): Promise<boolean> {
  // Counted until it lands, so that a save asked for meanwhile waits for it.
  return trackOpening(readIntoTab(path, options));
}

async function readIntoTab(path: string, options: LoadFileOptions): Promise<boolean> {
  const token = raiseNavigationSeq();
  forgetPendingScroll();
  const external = options.external === true;
  const store = useDocumentStore.getState;
  try {
    const open = findTabByPath(path);
    if (open) {
      store().activateTab(open.id);
      scrollToAnchor(open.id, options.linkAnchor, token);
      addRecentFile(open.path ?? path);
      return true;
    }

    // Taken before the read: a change after it shows as another stamp, so
    // the checks that follow the open need not read the file again.
    const stamp = await fileStamp(path).catch(() => null);
    const file = await readTextFile(path);
    // Taking a multi-megabyte reply and showing its tab are each a frame's work.
    if (file.content.length > separateFrameLength) await nextPaint();
    const identity = file.fileIdentity;
    if (identity !== null) {
      const renamedTab = store().tabs.find(
        (t) => t.path !== null && !samePath(t.path, path) && t.fileIdentity === identity,
      );
      if (renamedTab?.path) {
        const oldPath = renamedTab.path;
        const current = await findRenamedFile(oldPath, identity);
        if (current !== null && samePath(current, path)) {
          renameOpenDocument(renamedTab.id, oldPath, path);
        }
      }
    }

    const id = store().openTab(
      path,
      file.content,
      file.encoding,
      identity,
      isCurrentNavigation(token),
      stamp,
    );
    const readOnly = external && getExternalOpenReadOnly();
    if (readOnly) store().setMode(id, 'preview');
    store().setDocumentOptions(id, { externalDocument: external, documentEditable: !readOnly });
    if (!options.restore) addDocumentFolder(path);
    addRecentFile(path);
    if (isActiveTab(id)) {
      scrollToAnchor(id, options.linkAnchor, token);
      documentAppHost().setWindowTitle(findTab(id)?.path ?? path);
      if (!external) storeLastFile(path);
    }
    return true;
  } catch (error) {
    if (!isCurrentNavigation(token)) return false;
    removeRecentFile(path);
    if (!external && getLastFile() === path) clearLastFile();
    if (isCommandError(error, 'file_not_found') && options.linkAnchor !== undefined) {
      notifyError(text('error.linkedDocumentMissing', { path }));
    } else {
      notifyError(error);
    }
    return false;
  }
}

/** Asks for a Markdown or text file and opens it. */
export async function openFile(): Promise<boolean> {
  let path: string | null;
  try {
    path = await pickMarkdownFile();
  } catch (error) {
    notifyError(error);
    return false;
  }
  if (path === null) return false;
  return loadFile(path);
}
