// The workspace folders: the roots the sidebar shows (page state), the
// stored folder list ("parvex.workspaceFolders", with "parvex.lastFolder"
// as its last element), each tree's stored expansion
// ("parvex.treeExpansion"), and the App-wide requests the trees follow:
// `dirTick` (list every loaded folder again), a rename request (start an
// inline rename of a just-imported file) and a reveal request (select and
// show a path).
import { create } from 'zustand';
import { getRestoreLastFolder, getSetting, removeSetting, setSetting } from '../base/settings';
import { samePath } from '../base';

const foldersKey = 'parvex.workspaceFolders';
const lastFolderKey = 'parvex.lastFolder';
const expansionKey = 'parvex.treeExpansion';

/** A request the trees act on once; `id` tells a repeated request for the same path apart. */
export interface PathRequest {
  path: string;
  id: number;
}

interface WorkspaceState {
  roots: readonly string[];
  dirTick: number;
  renameRequest: PathRequest | null;
  revealRequest: PathRequest | null;
}

export const useWorkspace = create<WorkspaceState>(() => ({
  roots: [],
  dirTick: 0,
  renameRequest: null,
  revealRequest: null,
}));

let requestIds = 0;

/** Trimmed, blank ones dropped, exact duplicates removed (first kept). */
export function cleanFolderList(values: readonly unknown[]): string[] {
  const seen = new Set<string>();
  const list: string[] = [];
  for (const value of values) {
    if (typeof value !== 'string') continue;
    const folder = value.trim();
    if (folder === '' || seen.has(folder)) continue;
    seen.add(folder);
    list.push(folder);
  }
  return list;
}

/**
 * The stored folder list: a JSON array's non-blank strings without
 * duplicates; no value, bad JSON or not an array gives the last folder
 * alone, or nothing.
 */
export function parseWorkspaceFolders(raw: string | null, lastFolder: string | null): string[] {
  if (raw !== null) {
    try {
      const value: unknown = JSON.parse(raw);
      if (Array.isArray(value)) return cleanFolderList(value);
    } catch {
      // Falls to the last folder below.
    }
  }
  return lastFolder !== null && lastFolder.trim() !== '' ? [lastFolder] : [];
}

/** The folders the sidebar shows now. */
export function workspaceRoots(): string[] {
  return [...useWorkspace.getState().roots];
}

/** The stored workspace folders. */
export function storedWorkspaceFolders(): string[] {
  return parseWorkspaceFolders(getSetting(foldersKey), getSetting(lastFolderKey));
}

/** Makes the sidebar show these roots (exact strings, in order). */
export function showWorkspaceRoots(roots: readonly string[]): void {
  const current = useWorkspace.getState().roots;
  if (current.length === roots.length && current.every((root, i) => root === roots[i])) return;
  useWorkspace.setState({ roots: [...roots] });
}

/** Stores the workspace folder list; the last folder follows its last element. */
export function setWorkspaceFolders(folders: readonly string[]): void {
  const list = cleanFolderList(folders);
  setSetting(foldersKey, JSON.stringify(list));
  if (list.length > 0) setSetting(lastFolderKey, list[list.length - 1]);
  else removeSetting(lastFolderKey);
}

/** Asks every workspace tree to list its loaded folders again. */
export function refreshWorkspaceTree(): void {
  useWorkspace.setState((state) => ({ dirTick: state.dirTick + 1 }));
}

/**
 * Adds folders to the workspace: each one not `samePath` to a listed
 * folder is appended to the stored list (with `restoreLastFolder` on) or
 * to the shown roots; the result is stored and shown. Nothing for an empty
 * list. Answers whether anything was given.
 */
export function addWorkspaceRoots(paths: readonly string[]): boolean {
  if (paths.length === 0) return false;
  const base = getRestoreLastFolder() ? storedWorkspaceFolders() : workspaceRoots();
  const next = [...base];
  for (const path of paths) {
    if (!next.some((entry) => samePath(entry, path))) next.push(path);
  }
  setWorkspaceFolders(next);
  showWorkspaceRoots(cleanFolderList(next));
  return true;
}

/** Removes a root (exact string) from the shown and stored lists and forgets its expansion. */
export function removeWorkspaceRoot(root: string): void {
  forgetTreeExpansion(root);
  const roots = workspaceRoots().filter((entry) => entry !== root);
  showWorkspaceRoots(roots);
  setWorkspaceFolders(roots);
}

/** Asks the tree holding `path` to start an inline rename of it. */
export function requestTreeRename(path: string): void {
  requestIds += 1;
  useWorkspace.setState({ renameRequest: { path, id: requestIds } });
}

/** Asks the tree holding `path` to clear its filter, select the path and show it. */
export function requestTreeReveal(path: string): void {
  requestIds += 1;
  useWorkspace.setState({ revealRequest: { path, id: requestIds } });
}

/** A tree's stored expansion. */
export interface TreeExpansion {
  rootExpanded: boolean;
  expanded: string[];
}

function readExpansionTable(): Record<string, unknown> {
  const raw = getSetting(expansionKey);
  if (raw === null) return {};
  try {
    const value: unknown = JSON.parse(raw);
    return typeof value === 'object' && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

/** The stored expansion of a root: expanded unless stored as false; folder paths that are strings. */
export function readTreeExpansion(root: string): TreeExpansion {
  const entry = readExpansionTable()[root];
  if (typeof entry !== 'object' || entry === null) return { rootExpanded: true, expanded: [] };
  const { rootExpanded, expanded } = entry as Record<string, unknown>;
  return {
    rootExpanded: rootExpanded !== false,
    expanded: Array.isArray(expanded)
      ? expanded.filter((path): path is string => typeof path === 'string')
      : [],
  };
}

/** Stores a root's expansion, duplicates removed. */
export function saveTreeExpansion(root: string, expansion: TreeExpansion): void {
  const table = readExpansionTable();
  table[root] = {
    rootExpanded: expansion.rootExpanded,
    expanded: [...new Set(expansion.expanded)],
  };
  setSetting(expansionKey, JSON.stringify(table));
}

/** Deletes a root's stored expansion. */
export function forgetTreeExpansion(root: string): void {
  const table = readExpansionTable();
  if (!(root in table)) return;
  delete table[root];
  setSetting(expansionKey, JSON.stringify(table));
}
