// Shows the open search dialog over the window: find and replace on the
// active document, search in files, or quick open.
import { lazy, Suspense, useCallback } from 'react';
import type { Locale } from '../../base/messages';
import { useDocumentStore, useRecentFiles, scrollEditorToLine, tabEditor, useWorkspace } from '..';
import { loadFile } from '../documentIo';
import type { DocumentMatch } from './documentSearch';
import {
  closeGlobalSearch,
  closeQuickOpen,
  closeSearch,
  openAtLine,
  useSearchDialogs,
} from './searchDialogs';

const DocumentSearchDialog = lazy(() =>
  import('./DocumentSearchDialog').then((m) => ({ default: m.DocumentSearchDialog })),
);
const GlobalSearchDialog = lazy(() =>
  import('./GlobalSearchDialog').then((m) => ({ default: m.GlobalSearchDialog })),
);
const QuickOpenDialog = lazy(() =>
  import('./QuickOpenDialog').then((m) => ({ default: m.QuickOpenDialog })),
);

export interface SearchDialogHostProps {
  locale: Locale;
  /** After a search result opened: the sidebar shows the tree with the file revealed. */
  onResultOpened(path: string): void;
  openFolder(): void;
}

export function SearchDialogHost({ locale, onResultOpened, openFolder }: SearchDialogHostProps) {
  const { find, globalSearch, quickOpen } = useSearchDialogs();
  const activeTab = useDocumentStore(
    (state) => state.tabs.find((t) => t.id === state.activeId) ?? state.tabs[0],
  );
  const roots = useWorkspace((state) => state.roots);
  const recent = useRecentFiles((state) => state.files);

  const previewMatch = useCallback((match: DocumentMatch | null) => {
    const id = useDocumentStore.getState().activeId;
    tabEditor(id)?.previewSearchMatch(match ? { from: match.from, to: match.to } : null);
  }, []);
  const replaceContent = useCallback((text: string, line: number) => {
    const store = useDocumentStore.getState();
    const id = store.activeId;
    // The editor takes the new text from the tab as an undoable edit.
    store.updateContent(id, text);
    scrollEditorToLine(id, line);
  }, []);
  const openResult = useCallback(
    (path: string, line: number) => {
      void openAtLine(path, line).then((shown) => {
        if (shown) onResultOpened(path);
      });
    },
    [onResultOpened],
  );

  return (
    <Suspense fallback={null}>
      {find ? (
        <DocumentSearchDialog
          locale={locale}
          text={activeTab.content}
          editable={activeTab.documentEditable}
          initialReplace={find.replace}
          initialQuery={find.query}
          replaceRequest={find.replaceRequest}
          previewMatch={previewMatch}
          replaceContent={replaceContent}
          close={closeSearch}
        />
      ) : null}
      {globalSearch ? (
        <GlobalSearchDialog
          locale={locale}
          roots={roots}
          openResult={openResult}
          openFolder={openFolder}
          close={closeGlobalSearch}
        />
      ) : null}
      {quickOpen ? (
        <QuickOpenDialog
          locale={locale}
          roots={roots}
          recentFiles={recent}
          currentPath={activeTab.path}
          open={(path) => void loadFile(path)}
          close={closeQuickOpen}
        />
      ) : null}
    </Suspense>
  );
}
