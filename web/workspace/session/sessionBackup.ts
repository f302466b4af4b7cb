// The periodic session backup: a write 700 ms after the last change of the
// open tabs or the active tab, writes chained one after another, and a
// flush for the window's close flow. A text unchanged since the backup last
// written is not sent again (the back end takes it from the stored file),
// a long one changed in one place travels as that change, and a document's
// text equal to its file's (known by the file's stamp) is read by the back
// end from that file: opening a large document sends it nowhere.
import {
  CommandError,
  reusedSessionTextMissing,
  saveSessionBackup,
  type ReusedSessionText,
} from '../../platform';
import { sameString } from '../../base';
import { useDocumentStore } from '..';
import { buildSessionSnapshot, keptDraftsSnapshot } from './buildSnapshot';
import { contentChangeSince } from './contentVersions';
import { textChange } from './textChange';
import type { SessionEntry, SessionSnapshot } from './types';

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

const reusableFields = ['content', 'diskContent'] as const;

/**
 * The snapshot to send when `written` are the entries of the backup last
 * written: each text equal to the one at the same place there (the entry at
 * the same index with the same path, else the first with the same path) is
 * left out and named in `reuse` instead, a long one changed in one place
 * travels as that change, and a disk text equal to the entry's own text (a
 * document without unsaved changes) is named too. `fileStamps[i]`, when
 * given, is the stamp of entry i's file while it holds the entry's disk text
 * (a tab with line feeds as on disk): a text still to send that equals the
 * disk text is named as the file's instead.
 */
export function withoutUnchangedTexts(
  snapshot: SessionSnapshot | null,
  written: readonly SessionEntry[] | null,
  fileStamps: readonly (string | undefined)[] = [],
): { sent: SessionSnapshot | null; reuse: ReusedSessionText[] } {
  const reuse: ReusedSessionText[] = [];
  if (!snapshot) return { sent: snapshot, reuse };
  const previous = written ?? [];
  const tabs = snapshot.tabs.map((entry, tab) => {
    const storedTab =
      previous[tab]?.path === entry.path
        ? tab
        : entry.path === null
          ? -1
          : previous.findIndex((stored) => stored.path === entry.path);
    const stored = storedTab === -1 ? undefined : previous[storedTab];
    const sent: Partial<SessionEntry> = { ...entry };
    for (const field of reusableFields) {
      if (!stored) continue;
      // The editor tells a draft's change without reading its whole text.
      const known = field === 'content' ? contentChangeSince(stored, entry) : undefined;
      if (known === null) continue;
      if (known && known.from === known.to && known.insert === '') {
        delete sent[field];
        reuse.push({ tab, field, storedTab });
        continue;
      }
      if (known) {
        delete sent[field];
        reuse.push({ tab, field, storedTab, ...known });
        continue;
      }
      if (stored[field] === entry[field]) {
        delete sent[field];
        reuse.push({ tab, field, storedTab });
        continue;
      }
      const change = textChange(stored[field], entry[field]);
      if (!change) continue;
      delete sent[field];
      reuse.push({ tab, field, storedTab, ...change });
    }
    if (
      'content' in sent &&
      'diskContent' in sent &&
      sameString(entry.diskContent, entry.content)
    ) {
      delete sent.diskContent;
      reuse.push({ tab, field: 'diskContent', sameAs: 'content' });
    }
    const fileStamp = fileStamps[tab];
    if (fileStamp !== undefined) {
      for (const field of reusableFields) {
        if (!(field in sent) || !sameString(entry[field], entry.diskContent)) continue;
        delete sent[field];
        reuse.push({ tab, field, fileStamp });
      }
    }
    return sent as SessionEntry;
  });
  return { sent: { ...snapshot, tabs }, reuse };
}

/**
 * The stamps of the snapshot entries' files where the store's tab of that
 * path still holds what it read from the file, with line feeds as on disk.
 */
function entryFileStamps(snapshot: SessionSnapshot | null): (string | undefined)[] {
  if (!snapshot) return [];
  const { tabs } = useDocumentStore.getState();
  return snapshot.tabs.map((entry) => {
    if (entry.path === null) return undefined;
    const tab = tabs.find(
      (t) => t.path === entry.path && sameString(t.diskContent, entry.diskContent),
    );
    return tab?.lineEnding === 'lf' ? tab.diskStamp : undefined;
  });
}

/** True when the back end could not complete a snapshot from the stored file. */
function storedFileCannotServe(error: unknown): boolean {
  if (!(error instanceof CommandError)) return false;
  return error.error === reusedSessionTextMissing || error.error.startsWith('会话备份格式错误');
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
  // The entries of the backup last written, as they are on disk; null
  // while that is not known (before the first write, after a failed one).
  let written: readonly SessionEntry[] | null = null;

  const write = (): Promise<void> => {
    const run = chain.then(async () => {
      const extra = extraEntries();
      const snapshot = isEnabled() ? buildSessionSnapshot(extra) : keptDraftsSnapshot(extra);
      const { sent, reuse } = withoutUnchangedTexts(snapshot, written, entryFileStamps(snapshot));
      written = null;
      try {
        await saveSessionBackup(sent, reuse);
      } catch (error) {
        // Something else replaced or damaged the file: send everything.
        const fromFiles = reuse.some((text) => 'storedTab' in text || 'fileStamp' in text);
        if (!fromFiles || !storedFileCannotServe(error)) {
          throw error;
        }
        await saveSessionBackup(snapshot);
      }
      written = snapshot?.tabs ?? null;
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
