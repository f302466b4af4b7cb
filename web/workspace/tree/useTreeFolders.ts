// A workspace tree's folders: which are expanded (stored per root), the
// listings loaded so far, and refreshing them. A new root starts over from
// its stored expansion.
//
// A folder opened for the first time shows the head of its listing at once
// and takes the whole listing right after the head's rows are drawn: a
// folder of 20,000 files then shows its first screen at about the cost of
// reading the folder, instead of after its whole listing has crossed over.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { DirEntry } from '../../platform';
import { nextPaint } from '../../base';
import { isSameOrInside, rebasePath, readTreeExpansion, saveTreeExpansion } from '..';
import { listFolder, listFolderHead } from './listFolder';
import { foldersOnTheWay, sameListing } from './treeRows';

export interface TreeFolders {
  rootExpanded: boolean;
  expanded: ReadonlySet<string>;
  /** Each loaded folder's entries, by the folder's path. */
  children: ReadonlyMap<string, DirEntry[]>;
  /** Lists the root, the expanded and the loaded folders again. */
  refresh(): void;
  /** Expands a collapsed folder (or the root), collapses an expanded one. */
  toggle(folder: string): void;
  /** Expands one folder (or the root), loading it when it is not loaded. */
  expand(folder: string): void;
  /** Expands the root and every folder on the way down to `path`. */
  expandTo(path: string): void;
  /** Forgets a removed entry: its folders' expansion and listings. */
  forget(path: string): void;
  /** Moves expansion and listings from a renamed entry to its new path. */
  rebase(from: string, to: string): void;
}

/**
 * `map` with the new listings of some folders. A listing equal to the one
 * held keeps the one held (and its rows); `map` itself comes back when
 * nothing changed, so an unchanged refresh renders nothing. A listing that
 * differs takes the held entries it begins with (a folder's head replaced
 * by its whole listing), so their rows stay the same objects; the listings
 * given are the caller's own and are changed so.
 */
export function withListings(
  map: ReadonlyMap<string, DirEntry[]>,
  listings: ReadonlyArray<readonly [string, DirEntry[]]>,
): ReadonlyMap<string, DirEntry[]> {
  let next: Map<string, DirEntry[]> | null = null;
  for (const [folder, entries] of listings) {
    const held = map.get(folder);
    if (held && sameListing(held, entries)) continue;
    if (held) keepLeadingEntries(held, entries);
    next ??= new Map(map);
    next.set(folder, entries);
  }
  return next ?? map;
}

/** Puts `held`'s entries in place of the equal ones `entries` begins with. */
function keepLeadingEntries(held: readonly DirEntry[], entries: DirEntry[]): void {
  const length = Math.min(held.length, entries.length);
  for (let i = 0; i < length; i++) {
    const [x, y] = [held[i], entries[i]];
    if (x.path !== y.path || x.name !== y.name || x.is_dir !== y.is_dir) return;
    entries[i] = x;
  }
}

/** Whether a listing (folders first) holds the folder `path`; its documents are not looked at. */
function listsFolder(entries: readonly DirEntry[], path: string): boolean {
  for (let i = 0; i < entries.length && entries[i].is_dir; i++) {
    if (entries[i].path === path) return true;
  }
  return false;
}

function withoutEntriesInside<T>(map: ReadonlyMap<string, T>, path: string): Map<string, T> {
  const next = new Map<string, T>();
  for (const [key, value] of map) if (!isSameOrInside(key, path)) next.set(key, value);
  return next;
}

/**
 * The latest listing asked for of each folder: an answer counts only while
 * its request is the folder's latest, so an answer asked for earlier never
 * replaces one asked for later, whichever arrives last.
 */
class ListingRequests {
  private last = 0;
  private readonly latest = new Map<string, number>();

  /** Notes a new listing of `folder` asked for; gives its request's number. */
  start(folder: string): number {
    this.last += 1;
    this.latest.set(folder, this.last);
    return this.last;
  }

  isLatest(folder: string, request: number): boolean {
    return this.latest.get(folder) === request;
  }

  /** Every answer on its way is dropped (a new root). */
  forgetAll(): void {
    this.latest.clear();
  }

  /** Answers on their way for `path` and the folders inside it are dropped (removed). */
  forgetInside(path: string): void {
    for (const folder of [...this.latest.keys()])
      if (isSameOrInside(folder, path)) this.latest.delete(folder);
  }
}

export function useTreeFolders(root: string, dirTick: number): TreeFolders {
  const [rootExpanded, setRootExpanded] = useState(() => readTreeExpansion(root).rootExpanded);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(
    () => new Set(readTreeExpansion(root).expanded),
  );
  const [children, setChildren] = useState<ReadonlyMap<string, DirEntry[]>>(() => new Map());
  const loading = useRef(new Set<string>());
  const expansionLoaded = useRef(false);
  // The latest state for callbacks that must not change with every listing.
  const latest = useRef({ expanded, children });
  latest.current = { expanded, children };
  const requests = useRef(new ListingRequests());

  // A folder not loaded yet: its head first, shown at once; then, once the
  // head's rows are on screen, its whole listing, unless the head was all
  // of it. Either answer is dropped when a newer listing of the folder has
  // been asked for meanwhile (a refresh), or the folder was forgotten.
  const loadFolder = useCallback(async (folder: string) => {
    loading.current.add(folder);
    const headRequest = requests.current.start(folder);
    const head = await listFolderHead(folder);
    loading.current.delete(folder);
    if (!requests.current.isLatest(folder, headRequest)) return;
    setChildren((map) => withListings(map, [[folder, head.entries]]));
    if (head.complete) return;
    // The whole listing is asked for once the next frame is drawn (the
    // head's render, queued now, comes before it), so its answer lands in
    // a frame of its own. Putting the head in the page at once instead
    // (flushSync) drew the rows around the view in that first frame too,
    // which made it later.
    await nextPaint();
    if (!requests.current.isLatest(folder, headRequest)) return;
    const request = requests.current.start(folder);
    const entries = await listFolder(folder);
    if (!requests.current.isLatest(folder, request)) return;
    setChildren((map) => withListings(map, [[folder, entries]]));
  }, []);

  useEffect(() => {
    const stored = readTreeExpansion(root);
    setRootExpanded(stored.rootExpanded);
    setExpanded(new Set(stored.expanded));
    setChildren(new Map());
    expansionLoaded.current = false;
    void loadFolder(root);
    // Listings still on their way belong to the root left.
    const pending = requests.current;
    return () => pending.forgetAll();
  }, [root, loadFolder]);

  // Expansion changes are stored at once (not the reset that reads them).
  useEffect(() => {
    if (!expansionLoaded.current) {
      expansionLoaded.current = true;
      return;
    }
    saveTreeExpansion(root, { rootExpanded, expanded: [...expanded] });
  }, [root, rootExpanded, expanded]);

  // Folders shown expanded but not loaded are loaded, once their parent is.
  useEffect(() => {
    if (!rootExpanded) return;
    for (const folder of expanded) {
      if (!children.has(folder) && !loading.current.has(folder) && isSameOrInside(folder, root)) {
        const shownInParent = [...children.values()].some((entries) =>
          listsFolder(entries, folder),
        );
        if (shownInParent) void loadFolder(folder);
      }
    }
  }, [rootExpanded, expanded, children, root, loadFolder]);

  // A refresh lists the root, the expanded and the loaded folders again, in
  // parallel, and shows them at once. A burst of requests (a folder watch
  // reporting thousands of new files) folds into the one running and one
  // queued after it.
  const refreshState = useRef({ running: false, queued: false });
  const refresh = useCallback(() => {
    const state = refreshState.current;
    if (state.running) {
      state.queued = true;
      return;
    }
    state.running = true;
    void (async () => {
      try {
        do {
          state.queued = false;
          const folders = [
            ...new Set<string>([
              root,
              ...latest.current.expanded,
              ...latest.current.children.keys(),
            ]),
          ];
          const asked = folders.map((folder) => requests.current.start(folder));
          const listings = await Promise.all(folders.map(listFolder));
          setChildren((map) =>
            withListings(
              map,
              folders
                .map((folder, i) => [folder, listings[i]] as const)
                .filter(([folder], i) => requests.current.isLatest(folder, asked[i])),
            ),
          );
        } while (state.queued);
      } finally {
        state.running = false;
      }
    })();
  }, [root]);

  // Every change the workspace reports after the first render refreshes.
  const firstTick = useRef(dirTick);
  useEffect(() => {
    if (dirTick !== firstTick.current) refresh();
  }, [dirTick, refresh]);

  const toggle = useCallback(
    (folder: string) => {
      if (folder === root) {
        setRootExpanded((value) => !value);
        return;
      }
      setExpanded((set) => {
        const next = new Set(set);
        if (next.has(folder)) next.delete(folder);
        else next.add(folder);
        return next;
      });
      if (!latest.current.children.has(folder)) void loadFolder(folder);
    },
    [root, loadFolder],
  );

  const expand = useCallback(
    (folder: string) => {
      if (folder === root) {
        setRootExpanded(true);
        return;
      }
      setExpanded((set) => new Set(set).add(folder));
      if (!latest.current.children.has(folder)) void loadFolder(folder);
    },
    [root, loadFolder],
  );

  const expandTo = useCallback(
    (path: string) => {
      setRootExpanded(true);
      const folders = foldersOnTheWay(root, path);
      setExpanded((set) => {
        if (folders.every((folder) => set.has(folder))) return set;
        const next = new Set(set);
        for (const folder of folders) next.add(folder);
        return next;
      });
      for (const folder of folders) {
        if (!latest.current.children.has(folder)) void loadFolder(folder);
      }
    },
    [root, loadFolder],
  );

  const forget = useCallback((path: string) => {
    requests.current.forgetInside(path);
    setExpanded((set) => new Set([...set].filter((folder) => !isSameOrInside(folder, path))));
    setChildren((map) => withoutEntriesInside(map, path));
  }, []);

  const rebase = useCallback((from: string, to: string) => {
    setExpanded((set) => new Set([...set].map((folder) => rebasePath(folder, from, to))));
    setChildren((map) => {
      const next = new Map<string, DirEntry[]>();
      for (const [key, value] of map) next.set(rebasePath(key, from, to), value);
      return next;
    });
  }, []);

  return { rootExpanded, expanded, children, refresh, toggle, expand, expandTo, forget, rebase };
}
