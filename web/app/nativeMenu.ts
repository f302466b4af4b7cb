// The dispatch of the "vorlane-native-menu" page event, raised by the items
// of the macOS application menu with the item's id as detail.
import type { MarkdownThemeId, SidebarTab } from '../base/settings';

export const nativeMenuEvent = 'vorlane-native-menu';

export interface NativeMenuActions {
  runEditorAction(name: string): void;
  selectMarkdownTheme(id: MarkdownThemeId): void;
  isMarkdownThemeId(id: string): id is MarkdownThemeId;
  newFile(): void;
  openFile(): void;
  openFolder(): void;
  quickOpen(): void;
  closeFile(): void;
  reopenClosed(): void;
  save(): void;
  saveAs(): void;
  exportHtml(): void;
  exportPdf(): void;
  openSettings(category: 'general' | 'appearance'): void;
  openAbout(): void;
  openShortcuts(): void;
  checkUpdates(): void;
  globalSearch(): void;
  find(replace: boolean): void;
  toggleSidebar(): void;
  toggleEditorMode(): void;
  toggleFocus(): void;
  toggleTypewriter(): void;
  toggleFullscreen(): void;
  sidebarTab(tab: SidebarTab): void;
  /** Pastes the clipboard's text into the focused text field (see `pastePlainIntoField`). */
  pastePlainIntoField(field: HTMLElement): void;
}

/** A text area, or an input of type search or text or without a type. */
export function isPlainTextField(element: Element | null): element is HTMLElement {
  if (!element) return false;
  if (element.tagName === 'TEXTAREA') return true;
  if (element.tagName !== 'INPUT') return false;
  const type = element.getAttribute('type');
  return type === null || type === 'text' || type === 'search';
}

const simpleIds: Record<string, (actions: NativeMenuActions) => void> = {
  new: (a) => a.newFile(),
  open: (a) => a.openFile(),
  'open-folder': (a) => a.openFolder(),
  'quick-open': (a) => a.quickOpen(),
  'close-file': (a) => a.closeFile(),
  'reopen-closed': (a) => a.reopenClosed(),
  save: (a) => a.save(),
  'save-as': (a) => a.saveAs(),
  'export-html': (a) => a.exportHtml(),
  'export-pdf': (a) => a.exportPdf(),
  settings: (a) => a.openSettings('general'),
  'settings-appearance': (a) => a.openSettings('appearance'),
  about: (a) => a.openAbout(),
  shortcuts: (a) => a.openShortcuts(),
  'check-updates': (a) => a.checkUpdates(),
  'search-files': (a) => a.globalSearch(),
  find: (a) => a.find(false),
  'find-replace': (a) => a.find(true),
  'toggle-sidebar': (a) => a.toggleSidebar(),
  'toggle-mode': (a) => a.toggleEditorMode(),
  'focus-mode': (a) => a.toggleFocus(),
  'typewriter-mode': (a) => a.toggleTypewriter(),
  fullscreen: (a) => a.toggleFullscreen(),
  'sidebar-files': (a) => a.sidebarTab('files'),
  'sidebar-outline': (a) => a.sidebarTab('outline'),
  'sidebar-recent': (a) => a.sidebarTab('recent'),
};

/**
 * Runs the action of a native menu item id. "editor:pastePlain" with the
 * focus in a plain text field pastes there; other "editor:" ids run the
 * editor action; "theme:" ids select one of the eleven themes (any other id
 * does nothing); unknown ids do nothing. Open dialogs are not consulted.
 */
export function handleNativeMenu(
  id: string,
  actions: NativeMenuActions,
  focused: Element | null = document.activeElement,
): void {
  if (id === 'editor:pastePlain' && isPlainTextField(focused)) {
    actions.pastePlainIntoField(focused);
    return;
  }
  if (id.startsWith('editor:')) {
    actions.runEditorAction(id.slice('editor:'.length));
    return;
  }
  if (id.startsWith('theme:')) {
    const theme = id.slice('theme:'.length);
    if (actions.isMarkdownThemeId(theme)) actions.selectMarkdownTheme(theme);
    return;
  }
  simpleIds[id]?.(actions);
}

/**
 * Reads the clipboard's text and, if the field still has the focus, inserts
 * it there as typed text. A clipboard failure is ignored.
 */
export async function pastePlainIntoField(
  field: HTMLElement,
  readText: () => Promise<string>,
): Promise<void> {
  let text: string;
  try {
    text = await readText();
  } catch {
    return;
  }
  if (document.activeElement === field) document.execCommand('insertText', false, text);
}
