// Adding an opened document's folder to the workspace, when the preference
// `autoAddDocumentFolder` asks for it. The decision is plain logic over the
// shown roots and the stored folders; the workspace module applies it.
import { getAutoAddDocumentFolder, getRestoreLastFolder } from '../../base/settings';
import { isWindowsStylePath, samePath } from '../../base';
import {
  setWorkspaceFolders,
  showWorkspaceRoots,
  storedWorkspaceFolders,
  workspaceRoots,
} from '..';

/** Separators of a path: both in Windows-style paths, only "/" elsewhere (a backslash is a name character there). */
function isSeparator(path: string, char: string | undefined): boolean {
  return char === '/' || (char === '\\' && isWindowsStylePath(path));
}

/**
 * The folder holding a document: the path up to its last separator; a drive
 * root ("C:\") or the file-system root ("/") keeps its separator. Null for a
 * path without a separator.
 */
export function documentFolderOf(path: string): string | null {
  let index = -1;
  for (let i = path.length - 1; i >= 0; i -= 1) {
    if (isSeparator(path, path[i])) {
      index = i;
      break;
    }
  }
  if (index === -1) return null;
  const folder = path.slice(0, index);
  if (folder === '' || /^[A-Za-z]:$/.test(folder)) return path.slice(0, index + 1);
  return folder;
}

function stripTrailingSeparators(path: string): string {
  let end = path.length;
  while (end > 0 && isSeparator(path, path[end - 1])) end -= 1;
  return path.slice(0, end);
}

function sameFolderText(a: string, b: string): boolean {
  if (samePath(a, b)) return true;
  // A bare drive ("C:") is not a Windows-style path by itself; compare it like one.
  return /^[A-Za-z]:$/.test(a) && /^[A-Za-z]:$/.test(b) && a.toLowerCase() === b.toLowerCase();
}

/** True when the folder is the root itself or lies below it. */
export function rootCovers(root: string, folder: string): boolean {
  const base = stripTrailingSeparators(root);
  if (folder.length < base.length) return false;
  if (!sameFolderText(folder.slice(0, base.length), base)) return false;
  return folder.length === base.length || isSeparator(folder, folder[base.length]);
}

/** What adding a document's folder changes: the roots to show, and the folders to store. */
export interface DocumentFolderPlan {
  show: string[];
  store?: string[];
}

/**
 * The change for one document path, or null when none is needed: only
 * ".md" and ".markdown" documents count, and a folder already covered by a
 * shown root changes nothing. A stored folder covering it is shown again;
 * otherwise the folder is appended to the stored list and to the shown
 * roots. The shown list starts from the stored list when `restoreLastFolder`
 * is on, else from the shown roots.
 */
export function planDocumentFolder(
  path: string,
  roots: readonly string[],
  stored: readonly string[],
  restoreLastFolder: boolean,
): DocumentFolderPlan | null {
  if (!/\.(md|markdown)$/i.test(path)) return null;
  const folder = documentFolderOf(path);
  if (folder === null) return null;
  if (roots.some((root) => rootCovers(root, folder))) return null;
  const base = restoreLastFolder ? [...stored] : [...roots];
  const covering = stored.find((root) => rootCovers(root, folder));
  if (covering !== undefined) {
    return { show: base.includes(covering) ? base : [...base, covering] };
  }
  return { show: [...base, folder], store: [...stored, folder] };
}

/** Adds the document's folder to the workspace when the preference is on. */
export function addDocumentFolder(path: string): void {
  if (!getAutoAddDocumentFolder()) return;
  const plan = planDocumentFolder(
    path,
    workspaceRoots(),
    storedWorkspaceFolders(),
    getRestoreLastFolder(),
  );
  if (!plan) return;
  if (plan.store) setWorkspaceFolders(plan.store);
  showWorkspaceRoots(plan.show);
}
