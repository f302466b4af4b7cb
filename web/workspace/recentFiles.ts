// The recent-files list ("parvex.recent": a JSON array of paths, newest
// first), cut to the `recentFilesLimit` preference. Every change stores the
// list and publishes it as read back, so the sidebar, the welcome page and
// the menus show what the store holds.
import { create } from 'zustand';
import { getRecentFilesLimit, getSetting, removeSetting, setSetting } from '../base/settings';
import { isSameOrInside, rebasePath } from './paths';

const recentKey = 'parvex.recent';

/**
 * The stored list: the strings of a JSON array, cut to `limit`. Bad JSON,
 * a value that is not an array, and entries that are not strings give
 * nothing (never a path function's input).
 */
export function parseRecentFiles(raw: string | null, limit: number): string[] {
  if (raw === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter((entry): entry is string => typeof entry === 'string').slice(0, limit);
}

/** The list with `path` first and no other copy of it, cut to `limit`. */
export function withRecentFile(list: readonly string[], path: string, limit: number): string[] {
  return [path, ...list.filter((entry) => entry !== path)].slice(0, limit);
}

/** Every entry moved from `oldPath` to `newPath` (entries inside it too), duplicates dropped. */
export function rebasedRecentFiles(
  list: readonly string[],
  oldPath: string,
  newPath: string,
): string[] {
  return [...new Set(list.map((entry) => rebasePath(entry, oldPath, newPath)))];
}

/** The list without the path and anything inside it. */
export function withoutRecentInside(list: readonly string[], path: string): string[] {
  return list.filter((entry) => !isSameOrInside(entry, path));
}

interface RecentFilesState {
  files: readonly string[];
}

/** The list as last read from the store; components subscribe to it. */
export const useRecentFiles = create<RecentFilesState>(() => ({ files: [] }));

/** The stored list, read now. */
export function recentFiles(): string[] {
  return parseRecentFiles(getSetting(recentKey), getRecentFilesLimit());
}

function publish(): void {
  useRecentFiles.setState({ files: recentFiles() });
}

function store(list: readonly string[]): void {
  setSetting(recentKey, JSON.stringify(list));
  publish();
}

/** Reads the stored list again (after the settings have loaded). */
export function reloadRecentFiles(): void {
  publish();
}

/** Puts the path first in the recent list. */
export function addRecentFile(path: string): void {
  store(withRecentFile(recentFiles(), path, getRecentFilesLimit()));
}

/** Removes exactly this path from the recent list. */
export function removeRecentFile(path: string): void {
  store(recentFiles().filter((entry) => entry !== path));
}

/** Moves the entries at or below `oldPath` to `newPath` after a rename or move. */
export function rebaseRecentFiles(oldPath: string, newPath: string): void {
  const list = recentFiles();
  const moved = rebasedRecentFiles(list, oldPath, newPath);
  if (moved.some((entry, index) => entry !== list[index]) || moved.length !== list.length) {
    store(moved);
  }
}

/** Removes every entry at or inside a deleted path. */
export function removeRecentInside(path: string): void {
  const list = recentFiles();
  const kept = withoutRecentInside(list, path);
  if (kept.length !== list.length) store(kept);
}

/** Forgets the whole list (the settings dialog's "Clear"). */
export function clearRecentFiles(): void {
  removeSetting(recentKey);
  publish();
}

/**
 * Cuts the stored list to a new limit; an unreadable stored value is
 * removed. Run whenever `recentFilesLimit` changes.
 */
export function trimRecentFiles(limit: number): void {
  const raw = getSetting(recentKey);
  if (raw === null) return publish();
  const all = parseRecentFiles(raw, Number.MAX_SAFE_INTEGER);
  let readable = true;
  try {
    readable = Array.isArray(JSON.parse(raw));
  } catch {
    readable = false;
  }
  if (!readable) {
    removeSetting(recentKey);
    return publish();
  }
  if (all.length > limit) setSetting(recentKey, JSON.stringify(all.slice(0, limit)));
  publish();
}
