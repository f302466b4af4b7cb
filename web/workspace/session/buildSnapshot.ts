// Turning the open tabs into a session snapshot.
import { pendingImagesOf } from '../assets';
import { useDocumentStore, isBlankTab, type DocumentTab, tabViewState } from '..';
import { noteContentVersion } from './contentVersions';
import type { SessionEntry, SessionSnapshot } from './types';

/** Tabs worth keeping: everything but the sample document and blank tabs. */
function isSaved(tab: DocumentTab): boolean {
  return !tab.sampleDocument && !isBlankTab(tab);
}

/** The snapshot entry of a tab: its live view state when its editor is mounted. */
export function sessionEntryOf(tab: DocumentTab): SessionEntry {
  const entry: SessionEntry = {
    path: tab.path,
    content: tab.content,
    diskContent: tab.diskContent,
    dirty: tab.dirty,
    mode: tab.mode,
    encoding: { name: tab.encoding.name, bom: tab.encoding.bom },
    lineEnding: tab.lineEnding,
    externalDocument: tab.externalDocument,
    documentEditable: tab.documentEditable,
    sampleDocument: tab.sampleDocument,
    welcomeDismissed: tab.welcomeDismissed,
    pendingImages: pendingImagesOf(tab.id).map((image) => ({
      relPath: image.relPath,
      bytes: Array.from(image.bytes),
      mime: image.mime,
    })),
  };
  if (typeof tab.fileIdentity === 'string') entry.fileIdentity = tab.fileIdentity;
  const viewState = tabViewState(tab.id) ?? tab.viewState;
  if (viewState) entry.viewState = { ...viewState };
  noteContentVersion(entry, tab.id);
  return entry;
}

/**
 * The snapshot of the store's current tabs in tab-bar order, with the extra
 * entries (those deferred by the start-up restore) appended unchanged.
 */
export function buildSessionSnapshot(extraEntries: readonly SessionEntry[] = []): SessionSnapshot {
  const { tabs, activeId } = useDocumentStore.getState();
  const saved = tabs.filter(isSaved);
  const activeIndex = saved.findIndex((tab) => tab.id === activeId);
  return {
    version: 1,
    legacyUntitledCleaned: true,
    activeIndex: activeIndex === -1 ? 0 : activeIndex,
    tabs: [...saved.map(sessionEntryOf), ...extraEntries],
  };
}

/**
 * What is stored while restoring is switched off: only the drafts the person
 * chose to keep at the last restore (null when there are none), so turning
 * the preference off never throws away unsaved text they asked to keep.
 */
export function keptDraftsSnapshot(extraEntries: readonly SessionEntry[]): SessionSnapshot | null {
  const kept = extraEntries.filter((entry) => entry.dirty);
  if (kept.length === 0) return null;
  return { version: 1, legacyUntitledCleaned: true, activeIndex: 0, tabs: [...kept] };
}
