// The rows a workspace tree shows, as one flat list: the root, then the
// entries of every expanded folder in listing order (folders first), with
// inline creation rows where they go; while filtering, only matching
// documents and the folders on the way to them, all expanded. A flat list
// lets the tree render only the rows in view.
import type { DirEntry } from '../../platform';
import { isSameOrInside, relativePath } from '..';
import { foldCase, foldQuery, findFolded } from '../search';

export type TreeRow =
  | { kind: 'root'; path: string; depth: 0 }
  | { kind: 'entry'; path: string; name: string; isDir: boolean; depth: number; parent: string }
  | { kind: 'create'; parent: string; createKind: 'file' | 'folder'; depth: number };

export interface Creation {
  parent: string;
  kind: 'file' | 'folder';
}

const documentName = /\.(md|markdown|txt)$/i;

/** Whether the tree lists a file: Markdown and plain-text documents only. */
export function isTreeDocument(name: string): boolean {
  return documentName.test(name);
}

export interface RowSource {
  root: string;
  rootExpanded: boolean;
  expanded: ReadonlySet<string>;
  children: ReadonlyMap<string, readonly DirEntry[]>;
  creating: Creation | null;
}

/** The rows of an unfiltered tree. */
export function treeRows(source: RowSource): TreeRow[] {
  const rows: TreeRow[] = [{ kind: 'root', path: source.root, depth: 0 }];
  if (!source.rootExpanded) return rows;
  const walk = (folder: string, depth: number) => {
    if (source.creating?.parent === folder) {
      rows.push({ kind: 'create', parent: folder, createKind: source.creating.kind, depth });
    }
    for (const entry of source.children.get(folder) ?? []) {
      if (!entry.is_dir && !isTreeDocument(entry.name)) continue;
      rows.push({
        kind: 'entry',
        path: entry.path,
        name: entry.name,
        isDir: entry.is_dir,
        depth,
        parent: folder,
      });
      if (entry.is_dir && source.expanded.has(entry.path)) walk(entry.path, depth + 1);
    }
  };
  walk(source.root, 1);
  return rows;
}

/** The files whose path relative to the root contains the filter text, ignoring case. */
export function filterMatches(root: string, files: readonly string[], filter: string): string[] {
  const query = foldQuery(filter.trim());
  if (query === '') return [];
  return files.filter(
    (path) =>
      isSameOrInside(path, root) && foldCase(relativePath(root, path)).folded.includes(query),
  );
}

interface FolderNode {
  path: string;
  name: string;
  folders: Map<string, FolderNode>;
  files: Array<{ path: string; name: string }>;
}

function byName(a: { name: string }, b: { name: string }): number {
  const x = a.name.toLowerCase();
  const y = b.name.toLowerCase();
  return x < y ? -1 : x > y ? 1 : 0;
}

/** The rows of a filtered tree: the matches and the folders on the way, all expanded. */
export function filteredTreeRows(root: string, matches: readonly string[]): TreeRow[] {
  const top: FolderNode = { path: root, name: '', folders: new Map(), files: [] };
  const separator = root.includes('\\') ? '\\' : '/';
  const base = root.replace(/[\\/]+$/, '');
  for (const path of matches) {
    const parts = relativePath(root, path).split('/');
    let node = top;
    let folderPath = base;
    for (const part of parts.slice(0, -1)) {
      folderPath = folderPath + separator + part;
      let next = node.folders.get(part);
      if (!next) {
        next = { path: folderPath, name: part, folders: new Map(), files: [] };
        node.folders.set(part, next);
      }
      node = next;
    }
    node.files.push({ path, name: parts[parts.length - 1] });
  }
  const rows: TreeRow[] = [{ kind: 'root', path: root, depth: 0 }];
  const walk = (node: FolderNode, depth: number) => {
    for (const folder of [...node.folders.values()].sort(byName)) {
      rows.push({
        kind: 'entry',
        path: folder.path,
        name: folder.name,
        isDir: true,
        depth,
        parent: node.path,
      });
      walk(folder, depth + 1);
    }
    for (const file of [...node.files].sort(byName)) {
      rows.push({
        kind: 'entry',
        path: file.path,
        name: file.name,
        isDir: false,
        depth,
        parent: node.path,
      });
    }
  };
  walk(top, 1);
  return rows;
}

/** A name split around every occurrence of the filter text (ignoring case), for highlighting. */
export function highlightParts(
  name: string,
  filter: string,
): Array<{ text: string; mark: boolean }> {
  const query = foldQuery(filter.trim());
  if (query === '') return [{ text: name, mark: false }];
  const parts: Array<{ text: string; mark: boolean }> = [];
  let at = 0;
  for (const [start, end] of findFolded(foldCase(name), query)) {
    if (start > at) parts.push({ text: name.slice(at, start), mark: false });
    parts.push({ text: name.slice(start, end), mark: true });
    at = end;
  }
  if (at < name.length) parts.push({ text: name.slice(at), mark: false });
  return parts;
}

/** The folders from the root down to the one holding `path` (the root excluded). */
export function foldersOnTheWay(root: string, path: string): string[] {
  if (!isSameOrInside(path, root) || path === root) return [];
  const separator = root.includes('\\') ? '\\' : '/';
  const parts = relativePath(root, path).split('/').slice(0, -1);
  const folders: string[] = [];
  let current = root.replace(/[\\/]+$/, '');
  for (const part of parts) {
    current = current + separator + part;
    folders.push(current);
  }
  return folders;
}

/** The depth of a path in a tree: 1 when not below the root, else its number of components. */
export function depthOf(root: string, path: string): number {
  if (!isSameOrInside(path, root) || path === root) return 1;
  return relativePath(root, path).split('/').length;
}

/** The part of a name an inline input selects first: before the last "." (all when none after the first character). */
export function nameStemLength(name: string): number {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? dot : name.length;
}
