// Which search dialog is open (find and replace, search in files, quick
// open), the openers the menus, shortcuts and the editor reach them by, and
// opening a workspace result at its line.
import { create } from 'zustand';
import { useDocumentStore, scrollEditorToLine } from '..';
import { loadFile } from '../documentIo';

export interface FindRequest {
  replace: boolean;
  query: string;
  /** Raised by every replace request, so an open dialog shows its replace row. */
  replaceRequest: number;
}

interface SearchDialogState {
  find: FindRequest | null;
  globalSearch: boolean;
  quickOpen: boolean;
}

export const useSearchDialogs = create<SearchDialogState>(() => ({
  find: null,
  globalSearch: false,
  quickOpen: false,
}));

/**
 * Opens find (a second call while it is open keeps its query and, for
 * replace, shows the replace row) seeded with `query`.
 */
export function openSearch(replace: boolean, query: string): void {
  const open = useSearchDialogs.getState().find;
  if (open) {
    if (replace)
      useSearchDialogs.setState({ find: { ...open, replaceRequest: open.replaceRequest + 1 } });
    return;
  }
  useSearchDialogs.setState({
    find: { replace, query, replaceRequest: 0 },
    globalSearch: false,
    quickOpen: false,
  });
}

export function closeSearch(): void {
  useSearchDialogs.setState({ find: null });
}

export function openGlobalSearch(): void {
  useSearchDialogs.setState({ globalSearch: true, find: null, quickOpen: false });
}

export function closeGlobalSearch(): void {
  useSearchDialogs.setState({ globalSearch: false });
}

export function openQuickOpen(): void {
  useSearchDialogs.setState({ quickOpen: true, find: null, globalSearch: false });
}

export function closeQuickOpen(): void {
  useSearchDialogs.setState({ quickOpen: false });
}

/**
 * Opens a document at a line: the active tab showing the path scrolls
 * there; otherwise the document is opened and scrolled once shown (the
 * kept scroll is dropped when opening fails). Resolves whether it is shown.
 */
export async function openAtLine(path: string, line: number): Promise<boolean> {
  const store = useDocumentStore.getState();
  const active = store.getActive();
  if (active.path === path) {
    scrollEditorToLine(active.id, line);
    return true;
  }
  const opened = await loadFile(path);
  if (!opened) return false;
  const tab = useDocumentStore.getState().getActive();
  if (tab.path === path) scrollEditorToLine(tab.id, line);
  return true;
}
