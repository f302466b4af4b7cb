// The dispatch of the macOS application menu's items (the page event
// "vorlane-native-menu") from mount to unmount. Document and editor
// commands go through the App's command table; the App's own view state
// (Markdown theme, about dialog, sidebar, find) through `view`.
import { useEffect, useRef } from 'react';
import { shellFeatures } from '../base';
import { readClipboardText } from '../platform';
import { isMarkdownThemeId, type MarkdownThemeId } from '../base/settings';
import { appCommands } from './appCommands';
import { toggleFullscreen } from './editorCommands';
import { handleNativeMenu, nativeMenuEvent, pastePlainIntoField } from './nativeMenu';

/** The App's view actions a menu item may ask for. */
export interface NativeMenuView {
  selectMarkdownTheme(id: MarkdownThemeId): void;
  openAbout(): void;
  toggleSidebar(): void;
  /** Opens find (with replace or without) seeded with the editor's selection. */
  openFind(replace: boolean): void;
}

export function useNativeMenu(view: NativeMenuView): void {
  const latest = useRef(view);
  latest.current = view;

  useEffect(() => {
    const onNativeMenu = (event: Event) => {
      const id = (event as CustomEvent<unknown>).detail;
      if (typeof id !== 'string') return;
      const v = latest.current;
      handleNativeMenu(id, {
        runEditorAction: (name) => appCommands.runEditorAction(name),
        selectMarkdownTheme: (theme) => v.selectMarkdownTheme(theme),
        isMarkdownThemeId: (value): value is MarkdownThemeId => isMarkdownThemeId(value),
        newFile: () => appCommands.handleNewFile(),
        openFile: () => void appCommands.openFile(),
        openFolder: () => appCommands.openFolder(),
        quickOpen: () => shellFeatures.openQuickOpen(),
        closeFile: () => void appCommands.handleCloseFile(),
        reopenClosed: () => appCommands.handleReopenClosed(),
        save: () => void appCommands.saveTab(),
        saveAs: () => void appCommands.saveAs(),
        exportHtml: () => void appCommands.exportHtml(),
        exportPdf: () => void appCommands.exportPdf(),
        openSettings: (category) => shellFeatures.openSettings(category),
        openAbout: () => v.openAbout(),
        openShortcuts: () => shellFeatures.openShortcuts(),
        checkUpdates: () => appCommands.handleCheckUpdates(),
        globalSearch: () => shellFeatures.openGlobalSearch(),
        find: (replace) => v.openFind(replace),
        toggleSidebar: () => v.toggleSidebar(),
        toggleEditorMode: () => appCommands.toggleEditorMode(),
        toggleFocus: () => appCommands.handleToggleFocus(),
        toggleTypewriter: () => appCommands.handleToggleTypewriter(),
        toggleFullscreen: () => void toggleFullscreen(),
        sidebarTab: (tab) => appCommands.handleSidebarTab(tab),
        pastePlainIntoField: (field) => void pastePlainIntoField(field, readClipboardText),
      });
    };
    window.addEventListener(nativeMenuEvent, onNativeMenu);
    return () => window.removeEventListener(nativeMenuEvent, onNativeMenu);
  }, []);
}
