// The periodic session backup: a write 700 ms after the last change of the
// open tabs or the active tab, writes chained one after another, and a
// flush for the window's close flow.
import { saveSessionBackup } from '../../platform';
import { useDocumentStore } from '../documentStore';
import { buildSessionSnapshot, keptDraftsSnapshot } from './buildSnapshot';
import type { SessionEntry } from './types';

/** Quiet time after the last change before the backup is written. */
export const sessionBackupDelayMs = 700;

export interface SessionBackupController {
  /**
   * Writes now and again until the tabs did not change during a write;
   * rejects when the last write failed (so a close can stay open).
   */
  flush(): Promise<void>;
  /** Cancels the timer and stops following the store. */
  stop(): void;
}

/**
 * Starts the backup. `isEnabled` is asked at every write (the
 * `restoreLastFile` preference): off stores only the drafts kept at the last
 * restore, or null. `extraEntries` gives the entries the start-up restore
 * deferred; they ride along in every snapshot. The first write follows
 * 700 ms after the start.
 */
export function startSessionBackup(
  isEnabled: () => boolean,
  extraEntries: () => readonly SessionEntry[] = () => [],
): SessionBackupController {
  let chain: Promise<void> = Promise.resolve();
  let timer: ReturnType<typeof setTimeout> | null = null;

  const write = (): Promise<void> => {
    const run = chain.then(() => {
      const extra = extraEntries();
      const snapshot = isEnabled() ? buildSessionSnapshot(extra) : keptDraftsSnapshot(extra);
      return saveSessionBackup(snapshot);
    });
    // A failed write must not stop the writes after it.
    chain = run.catch(() => undefined);
    return run;
  };

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const schedule = () => {
    cancelTimer();
    timer = setTimeout(() => {
      timer = null;
      write().catch((error) => console.error('Session backup failed', error));
    }, sessionBackupDelayMs);
  };

  const unsubscribe = useDocumentStore.subscribe((state, previous) => {
    if (state.tabs !== previous.tabs || state.activeId !== previous.activeId) schedule();
  });
  schedule();

  return {
    async flush() {
      for (;;) {
        cancelTimer();
        const { tabs, activeId } = useDocumentStore.getState();
        await write();
        const now = useDocumentStore.getState();
        if (now.tabs === tabs && now.activeId === activeId) return;
      }
    },
    stop() {
      cancelTimer();
      unsubscribe();
    },
  };
}
