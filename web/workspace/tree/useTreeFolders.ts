// A workspace tree's folders: which are expanded (stored per root), the
// listings loaded so far, and refreshing them. A new root starts over from
// its stored expansion.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { DirEntry } from '../../platform';
import { isSameOrInside, rebasePath, readTreeExpansion, saveTreeExpansion } from '..';
import { listFolder } from './listFolder';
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
 * nothing changed, so an unchanged refresh renders nothing.
 */
export function withListings(
  map: ReadonlyMap<string, DirEntry[]>,
  listings: ReadonlyArray<readonly [string, DirEntry[]]>,
): ReadonlyMap<string, DirEntry[]> {
  let next: Map<string, DirEntry[]> | null = null;
  for (const [folder, entries] of listings) {
    const held = map.get(folder);
    if (held && sameListing(held, entries)) continue;
    next ??= new Map(map);
    next.set(folder, entries);
  }
  return next ?? map;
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

  const loadFolder = useCallback(async (folder: string) => {
    loading.current.add(folder);
    const entries = await listFolder(folder);
    loading.current.delete(folder);
    setChildren((map) => withListings(map, [[folder, entries]]));
  }, []);

  useEffect(() => {
    const stored = readTreeExpansion(root);
    setRootExpanded(stored.rootExpanded);
    setExpanded(new Set(stored.expanded));
    setChildren(new Map());
    expansionLoaded.current = false;
    void loadFolder(root);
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
          const listings = await Promise.all(folders.map(listFolder));
          setChildren((map) =>
            withListings(
              map,
              folders.map((folder, i) => [folder, listings[i]] as const),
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
