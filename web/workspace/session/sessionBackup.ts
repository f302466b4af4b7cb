// The periodic session backup: a write 700 ms after the last change of the
// open tabs or the active tab, writes chained one after another, and a
// flush for the window's close flow. A text unchanged since the backup last
// written is not sent again (the back end takes it from the stored file),
// a long one changed in one place travels as that change, and a document's
// text equal to its file's (known by the file's stamp) is read by the back
// end from that file: opening a large document sends it nowhere.
//
// A backup follows typing every 700 ms, so it must not look through a large
// draft to learn whether or where it changed: a draft whose editor holds its
// text is compared by the editor's document versions (the one written and
// the current one), which share every unchanged part; only a text no
// editor holds (a tab not shown, changed by a command) is compared as text.
import type { TextChange, TextVersion } from '../../editor/Editor';
import {
  CommandError,
  reusedSessionTextMissing,
  saveSessionBackup,
  type ReusedSessionText,
} from '../../platform';
import { useDocumentStore } from '../documentStore';
import { tabEditor } from '../tabEditors';
import { buildSessionSnapshot, keptDraftsSnapshot, sessionTabs } from './buildSnapshot';
import { sendsAsChange, textChange } from './textChange';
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
 * What tells how snapshot entry `tab`'s content differs from the stored
 * entry `storedTab`'s without comparing the texts; undefined when it is not
 * known that way.
 */
export type KnownContentChange = (tab: number, storedTab: number) => TextChange | undefined;

/**
 * The snapshot to send when `written` are the entries of the backup last
 * written: each text equal to the one at the same place there (the entry at
 * the same index with the same path, else the first with the same path) is
 * left out and named in `reuse` instead, a long one changed in one place
 * travels as that change, and a disk text equal to the entry's own text (a
 * document without unsaved changes) is named too. `fileStamps[i]`, when
 * given, is the stamp of entry i's file while it holds the entry's disk text
 * (a tab with line feeds as on disk): a text still to send that equals the
 * disk text is named as the file's instead. `knownChange`, where it answers,
 * decides for an entry's content instead of a comparison of the texts.
 */
export function withoutUnchangedTexts(
  snapshot: SessionSnapshot | null,
  written: readonly SessionEntry[] | null,
  fileStamps: readonly (string | undefined)[] = [],
  knownChange: KnownContentChange = () => undefined,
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
      const known = field === 'content' ? knownChange(tab, storedTab) : undefined;
      if (known) {
        if (known.from === known.to && known.insert === '') {
          delete sent[field];
          reuse.push({ tab, field, storedTab });
        } else if (sendsAsChange(stored[field].length, entry[field].length, known.insert.length)) {
          delete sent[field];
          reuse.push({ tab, field, storedTab, ...known });
        }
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
    if ('content' in sent && 'diskContent' in sent && entry.diskContent === entry.content) {
      delete sent.diskContent;
      reuse.push({ tab, field: 'diskContent', sameAs: 'content' });
    }
    const fileStamp = fileStamps[tab];
    if (fileStamp !== undefined) {
      for (const field of reusableFields) {
        if (!(field in sent) || entry[field] !== entry.diskContent) continue;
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
    const tab = tabs.find((t) => t.path === entry.path && t.diskContent === entry.diskContent);
    return tab?.lineEnding === 'lf' ? tab.diskStamp : undefined;
  });
}

/** A snapshot entry's content as its tab's editor holds it: the version and an editor to compare versions. */
interface HeldVersion {
  version: TextVersion;
  compare: (earlier: TextVersion, later: TextVersion) => TextChange;
}

/**
 * For each entry of the snapshot of the store's tabs, the editor's version
 * of its content where the tab's editor holds that text, else null.
 */
function heldVersions(snapshot: SessionSnapshot | null): (HeldVersion | null)[] {
  if (!snapshot) return [];
  const tabs = sessionTabs(useDocumentStore.getState().tabs);
  return snapshot.tabs.map((entry, index) => {
    const tab = tabs[index];
    const editor = tab === undefined ? null : tabEditor(tab.id);
    const version = editor?.textVersion(entry.content) ?? null;
    return editor && version ? { version, compare: editor.textChangeBetween } : null;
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
  // The entries of the backup last written, as they are on disk, and the
  // editors' versions of their contents; null while that is not known
  // (before the first write, after a failed one).
  let written: readonly SessionEntry[] | null = null;
  let writtenVersions: readonly (HeldVersion | null)[] = [];

  const write = (): Promise<void> => {
    const run = chain.then(async () => {
      const extra = extraEntries();
      const enabled = isEnabled();
      const snapshot = enabled ? buildSessionSnapshot(extra) : keptDraftsSnapshot(extra);
      const versions = enabled ? heldVersions(snapshot) : [];
      const knownChange: KnownContentChange = (tab, storedTab) => {
        const earlier = writtenVersions[storedTab];
        const later = versions[tab];
        return earlier && later ? later.compare(earlier.version, later.version) : undefined;
      };
      const { sent, reuse } = withoutUnchangedTexts(
        snapshot,
        written,
        entryFileStamps(snapshot),
        knownChange,
      );
      written = null;
      writtenVersions = [];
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
      writtenVersions = versions;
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
