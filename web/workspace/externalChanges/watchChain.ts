// Keeps the back end's file watch pointed at the open documents. Each change
// of the set of paths queues one link on a chain, so the back end sees the
// registrations in the order the set changed; a failed link is shown and
// does not stop the next.
import type { DocumentTab } from '..';
import { unwatchFile, watchFile } from '../../platform';
import { notifyError } from '../documentIo';
import { handleExternalChange } from './handleExternalChange';

let chain: Promise<void> = Promise.resolve();
let watchedKey: string | null = null;

/** The sorted paths of the tabs that have one. */
export function watchedPaths(tabs: readonly DocumentTab[]): string[] {
  return tabs
    .map((t) => t.path)
    .filter((p): p is string => p !== null)
    .sort();
}

/**
 * When the set of open paths differs from the last one sent, queues
 * `watch_file` with it (`unwatch_file` when no tab has a path) followed by
 * a check of every document. Resolves when the queued link has run (at once
 * when nothing changed).
 */
export function syncWatchedFiles(tabs: readonly DocumentTab[]): Promise<void> {
  const paths = watchedPaths(tabs);
  const key = JSON.stringify(paths);
  if (key === watchedKey) return chain;
  watchedKey = key;
  chain = chain.then(async () => {
    try {
      if (paths.length > 0) await watchFile(paths);
      else await unwatchFile();
    } catch (error) {
      notifyError(error);
    }
    await handleExternalChange();
  });
  return chain;
}

/** Queues `unwatch_file` behind the pending links (failure ignored) and forgets the set. */
export function stopWatchingFiles(): Promise<void> {
  watchedKey = null;
  chain = chain.then(() => unwatchFile().catch(() => undefined));
  return chain;
}
