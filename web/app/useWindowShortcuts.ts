// The window's changeable shortcut keys, from mount to unmount: the map
// (loaded once, replaced and saved by the settings dialog) and one key
// listener on the window in the capture phase, so it sees keys before the
// focused element. Per key it computes one accelerator and looks it up in
// a table rebuilt only when the map changes; it reads no setting and
// renders nothing.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { getLocale, translate } from '../base/messages';
import {
  shellFeatures,
  handleShortcutKey,
  type ShortcutKeyHandler,
  type WindowAction,
  defaultShortcuts,
  loadShortcuts,
  saveShortcuts,
  shortcutTable,
  type ShortcutMap,
} from '../base';
import { openDialogNames } from '../base/ui';
import { flushPendingEditorChanges } from '../editor';
import { useDocumentStore } from '../workspace';
import { appCommands } from './appCommands';
import { steppedZoom, toggleFullscreen } from './editorCommands';

/** The App's view state the shortcut actions change. */
export interface ShortcutView {
  /** Opens find seeded with the editor's selection; with find open, `replace` switches it. */
  openFind(replace: boolean): void;
  toggleSidebar(): void;
  /** Opens the settings dialog on the category it last opened with. */
  openSettings(): void;
  editorZoom: number;
  setEditorZoom(zoom: number): void;
}

export interface WindowShortcuts {
  shortcutMap: ShortcutMap;
  /** Replaces the map and saves it. */
  onShortcutMap(map: ShortcutMap): void;
  /** Puts back the defaults, saves them and says so. */
  onResetShortcuts(): void;
}

/** Runs one of the window actions on the App's current state. */
function runWindowAction(action: WindowAction, view: ShortcutView): void {
  const activeId = () => useDocumentStore.getState().activeId;
  switch (action) {
    case 'quickOpen':
      return shellFeatures.openQuickOpen();
    case 'toggleSidebar':
      return view.toggleSidebar();
    case 'toggleMode':
      return appCommands.toggleEditorMode();
    case 'reopenClosed':
      return appCommands.handleReopenClosed();
    case 'saveAs':
      return void appCommands.saveAs();
    case 'save':
      return void appCommands.saveTab(activeId());
    case 'open':
      return void appCommands.openFile();
    case 'new':
      return appCommands.handleNewFile();
    case 'closeFile':
      return void appCommands.handleCloseFile(activeId());
    case 'focusMode':
      return appCommands.handleToggleFocus();
    case 'typewriterMode':
      return appCommands.handleToggleTypewriter();
    case 'fullscreen':
      return void toggleFullscreen();
    case 'zoomIn':
      return view.setEditorZoom(steppedZoom(view.editorZoom, 1));
    case 'zoomOut':
      return view.setEditorZoom(steppedZoom(view.editorZoom, -1));
    case 'settings':
      return view.openSettings();
  }
}

export function useWindowShortcuts(
  view: ShortcutView,
  showSuccess: (message: string) => void,
): WindowShortcuts {
  const [shortcutMap, setShortcutMap] = useState<ShortcutMap>(() => loadShortcuts());
  const table = useMemo(() => shortcutTable(shortcutMap), [shortcutMap]);
  const latest = useRef({ table, view });
  latest.current = { table, view };

  useEffect(() => {
    const handler: ShortcutKeyHandler = {
      get table() {
        return latest.current.table;
      },
      openDialogs: openDialogNames,
      flushEditorChanges: flushPendingEditorChanges,
      openGlobalSearch: () => shellFeatures.openGlobalSearch(),
      openFind: (replace) => latest.current.view.openFind(replace),
      run: (action) => runWindowAction(action, latest.current.view),
    };
    const onKey = (event: KeyboardEvent) => void handleShortcutKey(event, handler);
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const onShortcutMap = useCallback((map: ShortcutMap) => {
    setShortcutMap(map);
    saveShortcuts(map);
  }, []);

  const showSuccessRef = useRef(showSuccess);
  showSuccessRef.current = showSuccess;
  const onResetShortcuts = useCallback(() => {
    const defaults = defaultShortcuts();
    setShortcutMap(defaults);
    saveShortcuts(defaults);
    showSuccessRef.current(translate(getLocale(), 'toast.shortcutsReset'));
  }, []);

  return { shortcutMap, onShortcutMap, onResetShortcuts };
}
