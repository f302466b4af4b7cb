// Merging a loaded session snapshot into the tabs at start-up. No draft is
// lost: a clean entry whose file cannot be read waits in the backup, a clean
// entry whose file is gone held nothing unsaved, and every dirty entry whose
// file is unreadable, gone or changed is put to the person.
import { pendingImagesOf, registerPendingImages } from '../assets';
import { isCommandError, readTextFile, type TextFileContent } from '../../platform';
import { findTabByPath } from '../documentIo';
import { useDocumentStore, isBlankTab, type DocumentTab } from '..';
import { diskTextForTab, fromDiskText, samePath, sameString } from '../../base';
import type { DraftDecision, RestoreResult, SessionEntry, SessionSnapshot } from './types';

type ReadOutcome = { file: TextFileContent } | { error: unknown };

/** One read per path for the whole restore. */
function fileReader(): (path: string) => Promise<ReadOutcome> {
  const reads = new Map<string, Promise<ReadOutcome>>();
  return (path) => {
    let read = reads.get(path);
    if (!read) {
      read = readTextFile(path).then(
        (file) => ({ file }),
        (error: unknown) => ({ error }),
      );
      reads.set(path, read);
    }
    return read;
  };
}

const isMissing = (outcome: ReadOutcome) =>
  'error' in outcome && isCommandError(outcome.error, 'file_not_found');

/**
 * Drops untitled drafts that only repeat a file's text (older snapshots
 * kept such copies), and closes open untitled tabs that do the same.
 */
async function cleanLegacyDuplicates(
  entries: SessionEntry[],
  startupPath: string | null,
  read: (path: string) => Promise<ReadOutcome>,
): Promise<SessionEntry[]> {
  const paths = entries.flatMap((e) => (e.path === null ? [] : [e.path]));
  if (startupPath !== null) paths.push(startupPath);
  const texts = new Set<string>();
  for (const outcome of await Promise.all(paths.map(read))) {
    if (!('file' in outcome)) continue;
    texts.add(outcome.file.content);
    texts.add(fromDiskText(outcome.file.content).text);
  }
  const duplicate = (text: string) => texts.has(text);
  const store = useDocumentStore.getState();
  for (const tab of store.tabs) {
    // A blank tab holds nothing; closing it would only swap it for another.
    if (tab.path === null && !tab.sampleDocument && !isBlankTab(tab) && duplicate(tab.content)) {
      if (pendingImagesOf(tab.id).length === 0) useDocumentStore.getState().closeTab(tab.id);
    }
  }
  return entries.filter(
    (e) => !(e.path === null && e.pendingImages.length === 0 && duplicate(e.content)),
  );
}

/**
 * Restores a snapshot into the store and answers what became of its
 * entries. `startupPath` is the file the program was started with (a
 * missing entry file with the same identity is found there); `isCancelled`
 * is asked after every wait and stops the restore without further changes;
 * `askDraft` decides about drafts that cannot simply come back; `unchanged`
 * tells whether the person has done nothing since the start (then the
 * snapshot's active tab is shown when the window was empty).
 */
export async function restoreSession(
  snapshot: SessionSnapshot,
  startupPath: string | null,
  isCancelled: () => boolean,
  askDraft: (entry: SessionEntry) => Promise<DraftDecision>,
  unchanged: () => boolean = () => true,
): Promise<RestoreResult> {
  const result: RestoreResult = { recoveredPaths: [], deferredTabs: [], unavailablePaths: [] };
  const store = useDocumentStore.getState;
  let initialActiveId = store().getActive().id;
  const windowWasEmpty = startupPath === null && isBlankTab(store().getActive());
  const read = fileReader();

  // Entries keep their snapshot position so that `activeIndex` still finds its tab.
  let entries = snapshot.tabs
    .map((entry, index) => ({ entry, index }))
    .filter(
      ({ entry }) =>
        !(
          entry.path === null &&
          (typeof entry.fileIdentity === 'string' || entry.externalDocument)
        ),
    );

  if (
    snapshot.legacyUntitledCleaned !== true &&
    entries.some(({ entry }) => entry.path === null && entry.pendingImages.length === 0)
  ) {
    const kept = new Set(
      await cleanLegacyDuplicates(
        entries.map((e) => e.entry),
        startupPath,
        read,
      ),
    );
    if (isCancelled()) return result;
    entries = entries.filter(({ entry }) => kept.has(entry));
    // Closing a copy that was active is the restore's doing, not the person's.
    if (!store().tabs.some((tab) => tab.id === initialActiveId)) {
      initialActiveId = store().getActive().id;
    }
  }

  const restoredIds = new Map<number, string>();
  for (const { entry: original, index } of entries) {
    let entry: SessionEntry = { ...original };
    let needsDecision = false;
    let outcome: ReadOutcome | null = null;

    if (entry.path !== null) {
      outcome = await read(entry.path);
      if (
        isMissing(outcome) &&
        typeof entry.fileIdentity === 'string' &&
        startupPath !== null &&
        !samePath(startupPath, entry.path)
      ) {
        const moved = await read(startupPath);
        if ('file' in moved && moved.file.fileIdentity === entry.fileIdentity) {
          outcome = moved;
          entry.path = startupPath;
        }
      }
      if (isCancelled()) return result;

      if ('error' in outcome) {
        if (isMissing(outcome)) {
          if (!entry.dirty) continue;
        } else {
          result.unavailablePaths.push(entry.path);
          if (!entry.dirty) {
            result.deferredTabs.push(original);
            continue;
          }
        }
        needsDecision = true;
      } else {
        const { file } = outcome;
        const lineEnding = entry.lineEnding === 'crlf' ? 'crlf' : 'lf';
        const diskText = diskTextForTab(file.content, lineEnding);
        // The file holds the draft itself: its save finished after the last
        // backup was written (the program ended before the next). It is a
        // saved document now, not a draft to ask about (its pending images
        // were written before its text).
        if (entry.dirty && sameString(diskText, entry.content)) {
          entry.dirty = false;
          entry.pendingImages = [];
        }
        if (entry.dirty && diskText !== entry.diskContent) {
          needsDecision = true;
        } else {
          entry.fileIdentity = file.fileIdentity;
          if (!entry.dirty) {
            const split = fromDiskText(file.content);
            entry.content = split.text;
            entry.diskContent = split.text;
            entry.lineEnding = split.lineEnding;
            entry.encoding = { name: file.encoding.name, bom: file.encoding.bom };
          }
        }
      }

      const open = findTabByPath(entry.path);
      if (!needsDecision && entry.dirty && open && open.content !== entry.content) {
        needsDecision = true;
      }
    }

    if (needsDecision) {
      const decision = await askDraft(entry);
      if (isCancelled()) return result;
      if (decision === 'discard') continue;
      if (decision === null) {
        result.deferredTabs.push(original);
        continue;
      }
      entry = decision;
      if (entry.path !== null) result.recoveredPaths.push(entry.path);
    }

    if (isCancelled()) return result;
    const wasOpen = entry.path !== null && findTabByPath(entry.path) !== undefined;
    const id = store().restoreTab(entry, false);
    if (!wasOpen) {
      store().setDocumentOptions(id, {
        externalDocument: entry.externalDocument,
        documentEditable: entry.documentEditable,
        welcomeDismissed: entry.welcomeDismissed,
      });
      registerPendingImages(entry.pendingImages, id);
    }
    restoredIds.set(index, id);
  }

  if (isCancelled()) return result;
  arrangeTabs(snapshot, restoredIds, initialActiveId, windowWasEmpty, unchanged());
  return result;
}

/**
 * Puts the restored tabs first in snapshot order, then the other open tabs
 * that are not blank (and the active tab when the person has acted since the
 * start), and picks the active tab.
 */
function arrangeTabs(
  snapshot: SessionSnapshot,
  restoredIds: Map<number, string>,
  initialActiveId: string,
  windowWasEmpty: boolean,
  nothingDone: boolean,
): void {
  const { tabs, activeId } = useDocumentStore.getState();
  const byId = new Map(tabs.map((tab) => [tab.id, tab]));
  const unchanged = nothingDone && activeId === initialActiveId;
  const list: DocumentTab[] = [];
  const listed = new Set<string>();
  const add = (tab: DocumentTab | undefined) => {
    if (!tab || listed.has(tab.id)) return;
    listed.add(tab.id);
    list.push(tab);
  };
  const order = Array.from(restoredIds.keys()).sort((a, b) => a - b);
  for (const index of order) add(byId.get(restoredIds.get(index)!));
  for (const tab of tabs) if (!isBlankTab(tab)) add(tab);
  if (!unchanged) add(byId.get(activeId));
  if (list.length === 0) return;

  const firstRestored = order.length > 0 ? restoredIds.get(order[0]) : undefined;
  const snapshotActive = restoredIds.get(snapshot.activeIndex) ?? firstRestored;
  let chosen = windowWasEmpty && unchanged && snapshotActive ? snapshotActive : activeId;
  if (!listed.has(chosen)) {
    chosen = snapshotActive && listed.has(snapshotActive) ? snapshotActive : list[0].id;
  }
  useDocumentStore.setState({ tabs: list, activeId: chosen });
}
