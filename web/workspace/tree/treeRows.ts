// The rows a workspace tree shows, as one flat list: the root, then the
// entries of every expanded folder in listing order (folders first), with
// inline creation rows where they go; while filtering, only matching
// documents and the folders on the way to them, all expanded. A flat list
// lets the tree render only the rows in view.
import type { DirEntry } from '../../platform';
import { lastStartingAtOrBefore } from '../../base';
import { isSameOrInside, relativePath } from '..';
import { isAssetsDirName } from '../assets';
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

/**
 * A folder's entries as the tree shows them: folders (but the asset
 * folder) first, then documents, in the listing's order. The listing itself
 * when it holds nothing else (a folder of documents is not copied); a
 * listing that is not folders first (list_dir sorts them so) is put in that
 * order, which the rows rely on.
 */
export function shownEntries(listing: DirEntry[]): DirEntry[] {
  let kept: DirEntry[] | null = null;
  let foldersFirst = true;
  let fileSeen = false;
  for (let i = 0; i < listing.length; i++) {
    const entry = listing[i];
    const shown = entry.is_dir ? !isAssetsDirName(entry.name) : isTreeDocument(entry.name);
    if (entry.is_dir) foldersFirst &&= !fileSeen;
    else fileSeen = true;
    if (!shown) kept ??= listing.slice(0, i);
    else if (kept) kept.push(entry);
  }
  const entries = kept ?? listing;
  if (foldersFirst) return entries;
  return [...entries.filter((entry) => entry.is_dir), ...entries.filter((entry) => !entry.is_dir)];
}

/** Whether two listings hold the same entries in the same order. */
export function sameListing(a: readonly DirEntry[], b: readonly DirEntry[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i];
    const y = b[i];
    if (x.path !== y.path || x.name !== y.name || x.is_dir !== y.is_dir) return false;
  }
  return true;
}

export interface RowSource {
  root: string;
  rootExpanded: boolean;
  expanded: ReadonlySet<string>;
  /** Each loaded folder's entries as `shownEntries` gives them. */
  children: ReadonlyMap<string, readonly DirEntry[]>;
  creating: Creation | null;
}

/**
 * A tree's rows, each built when it is first asked for: a folder of 20,000
 * documents costs a few numbers until its rows are on screen.
 */
export interface TreeRowList {
  readonly length: number;
  /** The row at `index` (0 ≤ index < length). */
  at(index: number): TreeRow;
  /** The rows from `from` up to (not including) `to`, both clamped to the list. */
  slice(from: number, to: number): TreeRow[];
  /** The index of the root's or an entry's row of `path`; -1 when it has none. */
  indexOf(path: string): number;
}

type EntryRow = Extract<TreeRow, { kind: 'entry' }>;

/** A run of rows: one row, or entries [from, to) of a folder's listing. */
type Segment =
  | { start: number; row: TreeRow }
  | {
      start: number;
      entries: readonly DirEntry[];
      from: number;
      to: number;
      depth: number;
      parent: string;
    };

/**
 * The row of each entry shown so far, so that rows built again from the
 * same listing (another folder expanded, a selection) are the same objects.
 */
const entryRows = new WeakMap<DirEntry, EntryRow>();

function entryRow(entry: DirEntry, depth: number, parent: string): EntryRow {
  const known = entryRows.get(entry);
  if (known && known.depth === depth && known.parent === parent && known.path === entry.path)
    return known;
  const row: EntryRow = {
    kind: 'entry',
    path: entry.path,
    name: entry.name,
    isDir: entry.is_dir,
    depth,
    parent,
  };
  entryRows.set(entry, row);
  return row;
}

class SegmentRows implements TreeRowList {
  constructor(
    private readonly segments: readonly Segment[],
    readonly length: number,
  ) {}

  at(index: number): TreeRow {
    if (index < 0 || index >= this.length) throw new RangeError(`no tree row ${index}`);
    const segments = this.segments;
    const segment =
      segments[lastStartingAtOrBefore(segments.length, (i) => segments[i].start, index)];
    if ('row' in segment) return segment.row;
    const entry = segment.entries[segment.from + index - segment.start];
    return entryRow(entry, segment.depth, segment.parent);
  }

  slice(from: number, to: number): TreeRow[] {
    const rows: TreeRow[] = [];
    for (let i = Math.max(0, from); i < Math.min(to, this.length); i++) rows.push(this.at(i));
    return rows;
  }

  indexOf(path: string): number {
    for (const segment of this.segments) {
      if ('row' in segment) {
        if (segment.row.kind !== 'create' && segment.row.path === path) return segment.start;
        continue;
      }
      for (let i = segment.from; i < segment.to; i++) {
        if (segment.entries[i].path === path) return segment.start + i - segment.from;
      }
    }
    return -1;
  }
}

/**
 * The rows of an unfiltered tree. Building them visits the root, each
 * expanded folder and the folders at the head of their listings, never the
 * documents: those become rows when asked for.
 */
export function treeRows(source: RowSource): TreeRowList {
  const segments: Segment[] = [{ start: 0, row: { kind: 'root', path: source.root, depth: 0 } }];
  let length = 1;
  const walk = (folder: string, depth: number) => {
    if (source.creating?.parent === folder) {
      segments.push({
        start: length,
        row: { kind: 'create', parent: folder, createKind: source.creating.kind, depth },
      });
      length += 1;
    }
    const entries = source.children.get(folder) ?? [];
    let from = 0;
    const flush = (to: number) => {
      if (to > from) segments.push({ start: length, entries, from, to, depth, parent: folder });
      length += to - from;
      from = to;
    };
    // Folders come first; an expanded one ends the run with its own rows after it.
    for (let i = 0; i < entries.length && entries[i].is_dir; i++) {
      if (!source.expanded.has(entries[i].path)) continue;
      flush(i + 1);
      walk(entries[i].path, depth + 1);
    }
    flush(entries.length);
  };
  if (source.rootExpanded) walk(source.root, 1);
  return new SegmentRows(segments, length);
}

/** A list of rows already built. */
export function rowList(rows: readonly TreeRow[]): TreeRowList {
  return {
    length: rows.length,
    at: (index) => {
      if (index < 0 || index >= rows.length) throw new RangeError(`no tree row ${index}`);
      return rows[index];
    },
    slice: (from, to) => rows.slice(Math.max(0, from), Math.max(0, to)),
    indexOf: (path) => rows.findIndex((row) => row.kind !== 'create' && row.path === path),
  };
}

interface FolderNode {
  path: string;
  name: string;
  folders: Map<string, FolderNode>;
  files: Array<{ path: string; name: string }>;
}

/**
 * `items` in the order of their lower-cased names, the listing's order. The
 * workspace list comes folder by folder in listing order, so most runs are
 * in order already and come back as they are; a sort lower-cases each
 * name once.
 */
function byName<T extends { name: string }>(items: T[]): T[] {
  const keys = items.map((item) => item.name.toLowerCase());
  let sorted = true;
  for (let i = 1; i < keys.length && sorted; i++) sorted = keys[i - 1] <= keys[i];
  if (sorted) return items;
  const order = items.map((_, i) => i);
  order.sort((a, b) => (keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0));
  return order.map((i) => items[i]);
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
    for (const folder of byName([...node.folders.values()])) {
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
    for (const file of byName(node.files)) {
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
