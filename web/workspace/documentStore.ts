// The store of open documents: the tabs in tab-bar order, the active tab and
// the two writing modes. It is the single owner of each document's text;
// the editor writes every edit back through `updateContent`. A zustand store,
// so code outside the component tree can read and change it and subscribers
// see every change with the new and the previous state.
import { create } from 'zustand';
import { getDefaultEditorMode, type EditorMode } from '../base/settings';
import {
  copyEncoding,
  createDefaultTab,
  isBlankTab,
  type DocumentTab,
  type ExternalStatus,
} from './documentTab';
import type { TextEncoding } from '../platform';
import { fromDiskText, normalizeLineBreaks, type LineEnding, samePath, sameString } from '../base';
import { onTabEditorRegistered, tabViewState } from './tabEditors';
import { forgetTabText, noteTabText, sameTabText } from './tabTextVersions';
import { rebaseViewState } from './viewState';
import type { DocumentViewState } from '../editor';

/** What a closed tab or a session snapshot keeps of a document. */
export interface RestorableTab {
  path: string | null;
  content: string;
  diskContent: string;
  dirty: boolean;
  mode: EditorMode;
  encoding: TextEncoding;
  /** Absent in records written before the style was kept: read as "lf". */
  lineEnding?: LineEnding;
  fileIdentity?: string | null;
  viewState?: DocumentViewState;
}

/** Fields merged into a tab by `setDocumentOptions` (its id never changes). */
export type DocumentOptions = Partial<Omit<DocumentTab, 'id'>>;

export interface DocumentStoreState {
  tabs: DocumentTab[];
  activeId: string;
  focusMode: boolean;
  typewriterMode: boolean;

  newTab(content?: string): string;
  openTab(
    path: string,
    diskText: string,
    encoding?: TextEncoding,
    fileIdentity?: string | null,
    activate?: boolean,
    diskStamp?: string | null,
  ): string;
  closeTab(id: string): void;
  activateTab(id: string): void;
  setExternalStatus(id: string, status: ExternalStatus | undefined): void;
  setDocumentOptions(id: string, options: DocumentOptions): void;
  restoreTab(entry: RestorableTab, activate?: boolean): string;
  updateContent(id: string, content: string): void;
  setMode(id: string, mode: EditorMode): void;
  /** `diskStamp`: the file's stamp taken before the saved or read text; else the stamp is dropped. */
  markSaved(
    id: string,
    path?: string,
    savedText?: string,
    encoding?: TextEncoding,
    fileIdentity?: string | null,
    diskStamp?: string | null,
  ): void;
  loadFromDisk(
    id: string,
    path: string,
    diskText: string,
    encoding?: TextEncoding,
    fileIdentity?: string | null,
    diskStamp?: string | null,
  ): void;
  setPath(id: string, path: string): void;
  getActive(): DocumentTab;
  toggleFocusMode(): void;
  toggleTypewriterMode(): void;
}

function newTabMode(): EditorMode {
  return getDefaultEditorMode() === 'source' ? 'source' : 'preview';
}

/** The adding rule: every blank tab goes, the new tab is appended. */
function addActivated(tabs: DocumentTab[], tab: DocumentTab): DocumentTab[] {
  return [...tabs.filter((t) => !isBlankTab(t)), tab];
}

function findByPath(tabs: DocumentTab[], path: string): DocumentTab | undefined {
  return tabs.find((t) => t.path !== null && samePath(t.path, path));
}

/** Sets the tab's stamp, or removes it when there is none. */
function withDiskStamp(tab: DocumentTab, diskStamp: string | null | undefined): DocumentTab {
  if (diskStamp) tab.diskStamp = diskStamp;
  else delete tab.diskStamp;
  return tab;
}

/** Replaces one tab (by id) through `change`; the list is untouched when the id is unknown. */
function withTab(
  tabs: DocumentTab[],
  id: string,
  change: (tab: DocumentTab) => DocumentTab,
): DocumentTab[] | null {
  const index = tabs.findIndex((t) => t.id === id);
  if (index === -1) return null;
  const next = tabs.slice();
  next[index] = change(tabs[index]);
  return next;
}

const initialTab = createDefaultTab(newTabMode());

export const useDocumentStore = create<DocumentStoreState>()((set, get) => {
  /** Applies a change to one tab; unknown ids change nothing. */
  const updateTab = (id: string, change: (tab: DocumentTab) => DocumentTab): void => {
    const tabs = withTab(get().tabs, id, change);
    if (tabs) set({ tabs });
  };

  /** Inserts a new tab: activated by the adding rule, or appended behind the others. */
  const insertTab = (tab: DocumentTab, activate: boolean): string => {
    if (activate) set({ tabs: addActivated(get().tabs, tab), activeId: tab.id });
    else set({ tabs: [...get().tabs, tab] });
    return tab.id;
  };

  return {
    tabs: [initialTab],
    activeId: initialTab.id,
    focusMode: false,
    typewriterMode: false,

    newTab(content = '') {
      const tab: DocumentTab = {
        ...createDefaultTab(newTabMode()),
        content,
        dirty: content !== '',
        welcomeDismissed: true,
      };
      return insertTab(tab, true);
    },

    openTab(path, diskText, encoding, fileIdentity, activate = true, diskStamp = null) {
      const open = findByPath(get().tabs, path);
      if (open) {
        if (activate) set({ activeId: open.id });
        return open.id;
      }
      // A uniformly CRLF file is held in LF form with its style remembered,
      // so the editor's LF text equals the baseline and the tab opens clean.
      const { text, lineEnding } = fromDiskText(diskText);
      const tab: DocumentTab = {
        ...createDefaultTab(newTabMode()),
        path,
        fileIdentity: fileIdentity ?? null,
        content: text,
        diskContent: text,
        dirty: false,
        encoding: copyEncoding(encoding),
        lineEnding,
        welcomeDismissed: true,
      };
      return insertTab(withDiskStamp(tab, diskStamp), activate);
    },

    closeTab(id) {
      const { tabs, activeId } = get();
      const index = tabs.findIndex((t) => t.id === id);
      if (index === -1) return;
      forgetTabText(id);
      const rest = tabs.filter((t) => t.id !== id);
      if (rest.length === 0) {
        const blank = createDefaultTab(newTabMode());
        set({ tabs: [blank], activeId: blank.id });
        return;
      }
      if (activeId === id) {
        const next = rest[Math.min(index, rest.length - 1)];
        set({ tabs: rest, activeId: next.id });
      } else {
        set({ tabs: rest });
      }
    },

    activateTab(id) {
      if (get().tabs.some((t) => t.id === id)) set({ activeId: id });
    },

    setExternalStatus(id, status) {
      const tab = get().tabs.find((t) => t.id === id);
      if (!tab || tab.externalStatus === status) return;
      updateTab(id, (t) => {
        const next = { ...t };
        if (status) next.externalStatus = status;
        else delete next.externalStatus;
        return next;
      });
    },

    setDocumentOptions(id, options) {
      updateTab(id, (t) => ({ ...t, ...options, id: t.id }));
    },

    restoreTab(entry, activate = true) {
      if (entry.path) {
        const open = findByPath(get().tabs, entry.path);
        if (open) {
          if (activate) set({ activeId: open.id });
          return open.id;
        }
      }
      const tab: DocumentTab = {
        ...createDefaultTab(entry.mode),
        viewState: entry.viewState,
        fileIdentity: entry.fileIdentity,
        path: entry.path,
        content: entry.content,
        diskContent: entry.diskContent,
        dirty: entry.dirty,
        mode: entry.mode,
        encoding: copyEncoding(entry.encoding),
        lineEnding: entry.lineEnding === 'crlf' ? 'crlf' : 'lf',
        welcomeDismissed: true,
      };
      if (tab.viewState === undefined) delete tab.viewState;
      if (tab.fileIdentity === undefined) delete tab.fileIdentity;
      return insertTab(tab, activate);
    },

    updateContent(id, content) {
      const tab = get().tabs.find((t) => t.id === id);
      if (!tab) return;
      // Compared through the editor's text versions: comparing the strings
      // would copy a large draft whole whenever the lengths match.
      const dirty = !sameTabText(id, 'disk', tab.diskContent, content);
      const unchanged = sameTabText(id, 'draft', tab.content, content);
      noteTabText(id, 'draft', content);
      // A draft back at the file's text is a version of that text too.
      if (!dirty) noteTabText(id, 'disk', tab.diskContent, content);
      if (unchanged && tab.dirty === dirty) return;
      updateTab(id, (t) => ({ ...t, content, dirty }));
    },

    setMode(id, mode) {
      const tab = get().tabs.find((t) => t.id === id);
      if (!tab || tab.mode === mode) return;
      updateTab(id, (t) => ({ ...t, mode }));
    },

    markSaved(id, path, savedText, encoding, fileIdentity, diskStamp) {
      updateTab(id, (t) => {
        // A text equal to the draft (the file read again by the external-
        // change check, or what a save wrote) is kept as the draft's own
        // string: two equal strings of a large document hold it twice.
        const same = savedText === undefined || sameString(savedText, t.content);
        // A file whose lines end in different ways is written with their own
        // breaks while the editor holds line feeds: what was written is then
        // the tab's text, as it is after opening such a file.
        const rebroken =
          !same &&
          t.lineEnding === 'lf' &&
          savedText.includes('\r') &&
          sameString(normalizeLineBreaks(savedText), normalizeLineBreaks(t.content));
        const next: DocumentTab = {
          ...t,
          content: rebroken ? savedText : t.content,
          diskContent: same ? t.content : savedText,
          path: path ?? t.path,
          encoding: encoding ? copyEncoding(encoding) : t.encoding,
          dirty: !same && !rebroken,
        };
        if (fileIdentity !== undefined) next.fileIdentity = fileIdentity;
        delete next.externalStatus;
        return withDiskStamp(next, diskStamp);
      });
      const saved = get().tabs.find((t) => t.id === id);
      if (saved) noteTabText(id, 'disk', saved.diskContent);
    },

    loadFromDisk(id, path, diskText, encoding, fileIdentity, diskStamp) {
      updateTab(id, (t) => {
        const { text, lineEnding } = fromDiskText(diskText);
        const current = tabViewState(id) ?? t.viewState;
        const next: DocumentTab = {
          ...t,
          revision: t.revision + 1,
          path,
          fileIdentity: fileIdentity ?? null,
          content: text,
          diskContent: text,
          dirty: false,
          lineEnding,
          encoding: encoding ? copyEncoding(encoding) : t.encoding,
        };
        if (current) next.viewState = rebaseViewState(current, t.content, text);
        else delete next.viewState;
        delete next.externalStatus;
        return withDiskStamp(next, diskStamp);
      });
      // The tab's editor is made again for the new text; its registration notes it.
      forgetTabText(id);
    },

    setPath(id, path) {
      updateTab(id, (t) => {
        const next = withDiskStamp({ ...t, path }, null);
        if (next.externalStatus === 'unavailable') delete next.externalStatus;
        return next;
      });
    },

    getActive() {
      const { tabs, activeId } = get();
      return tabs.find((t) => t.id === activeId) ?? tabs[0];
    },

    toggleFocusMode() {
      set({ focusMode: !get().focusMode });
    },

    toggleTypewriterMode() {
      set({ typewriterMode: !get().typewriterMode });
    },
  };
});

// An editor is made from its tab's text: note the editor's version of it,
// and of the disk text when they are the same.
onTabEditorRegistered((tabId) => {
  const tab = useDocumentStore.getState().tabs.find((t) => t.id === tabId);
  if (!tab) return;
  noteTabText(tabId, 'draft', tab.content);
  if (tab.dirty) forgetTabText(tabId, 'disk');
  else noteTabText(tabId, 'disk', tab.diskContent, tab.content);
});
