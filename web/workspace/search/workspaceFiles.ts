// The Markdown files of the workspace, as quick open, search in files and
// the tree's filter list them: every root walked breadth first (folders
// whose name starts with "." skipped), then the recent files, each path
// once. One list is kept for 5 s per (roots, recent files), and dropped
// whenever the workspace changes.
import { listDir, type DirEntry } from '../../platform';

export const workspaceFileCacheMs = 5000;
/** Folders listed at once; the results are still taken in breadth-first order. */
const listingBatch = 8;

const markdownName = /\.(md|markdown)$/i;

export function isMarkdownPath(path: string): boolean {
  return markdownName.test(path);
}

interface CacheEntry {
  key: string;
  time: number;
  list: Promise<string[]>;
}

let cache: CacheEntry | null = null;

/** Forgets the cached list (the workspace or the recent list changed). */
export function clearWorkspaceFileCache(): void {
  cache = null;
}

type Lister = (path: string) => Promise<DirEntry[]>;

/**
 * Walks one root breadth first. Folders of one level are listed several at
 * a time, but their entries join the list and the queue in queue order, so
 * the result equals listing them one by one. A folder that cannot be
 * listed is skipped.
 */
async function walkRoot(root: string, list: Lister, add: (path: string) => void): Promise<void> {
  let queue = [root];
  while (queue.length > 0) {
    const next: string[] = [];
    for (let start = 0; start < queue.length; start += listingBatch) {
      const batch = queue.slice(start, start + listingBatch);
      const listings = await Promise.all(batch.map((folder) => list(folder).catch(() => [])));
      for (const entries of listings) {
        for (const entry of entries) {
          if (entry.is_dir) {
            if (!entry.name.startsWith('.')) next.push(entry.path);
          } else if (markdownName.test(entry.name)) {
            add(entry.path);
          }
        }
      }
    }
    queue = next;
  }
}

/** Builds the list without the cache. */
export async function buildWorkspaceFileList(
  roots: readonly string[],
  recent: readonly string[],
  list: Lister = listDir,
): Promise<string[]> {
  const seen = new Set<string>();
  const files: string[] = [];
  const add = (path: string) => {
    if (seen.has(path)) return;
    seen.add(path);
    files.push(path);
  };
  for (const root of roots) await walkRoot(root, list, add);
  for (const path of recent) if (markdownName.test(path)) add(path);
  return files;
}

/** The workspace's Markdown files, through the 5 s cache (also while the list is being built). */
export function listWorkspaceFiles(
  roots: readonly string[],
  recent: readonly string[],
  now: () => number = Date.now,
): Promise<string[]> {
  const key = JSON.stringify([roots, recent]);
  const time = now();
  if (cache && cache.key === key && time - cache.time < workspaceFileCacheMs) return cache.list;
  const list = buildWorkspaceFileList(roots, recent);
  const entry: CacheEntry = { key, time, list };
  cache = entry;
  list.catch(() => {
    if (cache === entry) cache = null;
  });
  return list;
}
