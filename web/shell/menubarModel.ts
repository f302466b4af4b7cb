// The in-window menubar's model: seven groups of entries built from the
// App's handlers and state, then narrowed for read-only documents. Entries
// of the changeable window shortcuts show the user's current key; the
// editor's own keys, which cannot be changed, are fixed texts.
import { translate, type Locale } from '../base/messages';
import {
  type EditorMode,
  type SidebarTab,
  markdownThemeGroups,
  markdownThemes,
  type MarkdownThemeId,
} from '../base/settings';
import { formatAccelerator, type ShortcutAction, type ShortcutMap } from '../base';
import { displayName } from './windowTitle';

export interface MenuEntry {
  /** The label's message key, where a rule needs to find the entry again. */
  id?: string;
  /** Already translated. */
  label: string;
  shortcut?: string;
  action?: () => void;
  /** Present only on check entries. */
  checked?: boolean;
  disabled?: boolean;
  /** Tooltip. */
  title?: string;
  /** A non-empty list makes the entry a submenu. */
  children?: MenuEntry[];
  separator?: boolean;
}

export interface MenuGroup {
  /** The label's message key ("menu.file", ...). */
  id: string;
  label: string;
  items: MenuEntry[];
}

export interface MenubarHandlers {
  onNewFile(): void;
  onOpen(): void;
  onOpenFolder(): void;
  onOpenRecent(path: string): void;
  onCloseFile(): void;
  onReopenClosed(): void;
  onSave(): void;
  onSaveAs(): void;
  onQuickOpen(): void;
  onGlobalSearch(): void;
  onExportHtml(): void;
  onExportPdf(): void;
  onOpenSettings(): void;
  onOpenAppearanceSettings(): void;
  onSelectMarkdownTheme(id: MarkdownThemeId): void;
  onEditorAction(name: string): void;
  onToggleSidebar(): void;
  onSidebarTab(tab: SidebarTab): void;
  onSetEditorMode(mode: EditorMode): void;
  onToggleEditorMode(): void;
  onToggleFocus(): void;
  onToggleTypewriter(): void;
  onOpenShortcuts(): void;
  onOpenAbout(): void;
  onCheckUpdates(): void;
}

export interface MenubarState {
  sidebarVisible: boolean;
  sidebarTab: SidebarTab;
  /** Of the active tab; "preview" without one. */
  editorMode: EditorMode;
  /** Of the active tab; true without one. */
  documentEditable: boolean;
  focusMode: boolean;
  typewriterMode: boolean;
  markdownTheme: MarkdownThemeId;
  /** Newest first. */
  recentFiles: readonly string[];
  canReopenClosed: boolean;
  /** The user's window shortcuts, shown beside their entries. */
  shortcutMap: ShortcutMap;
}

/** How many recent files the File menu lists. */
export const recentMenuLimit = 10;

const separator = (): MenuEntry => ({ label: '', separator: true });

/** File, then Edit, Paragraph, Format, View, Theme and Help. */
export function buildMenubarModel(
  handlers: MenubarHandlers,
  state: MenubarState,
  locale: Locale,
): MenuGroup[] {
  const t = (key: string) => translate(locale, key);
  const editor = (key: string, action: string, shortcut?: string): MenuEntry => {
    const entry: MenuEntry = {
      id: key,
      label: t(key),
      action: () => handlers.onEditorAction(action),
    };
    if (shortcut) entry.shortcut = shortcut;
    return entry;
  };
  const mapped = (action: ShortcutAction) => formatAccelerator(state.shortcutMap[action]);

  const file: MenuEntry[] = [
    { label: t('menu.new'), shortcut: mapped('new'), action: handlers.onNewFile },
    { label: t('menu.open'), shortcut: mapped('open'), action: handlers.onOpen },
    { label: t('menu.openFolder'), action: handlers.onOpenFolder },
  ];
  if (state.recentFiles.length > 0) {
    file.push({
      label: t('menu.openRecent'),
      children: state.recentFiles.slice(0, recentMenuLimit).map((path) => ({
        label: displayName(path),
        title: path,
        action: () => handlers.onOpenRecent(path),
      })),
    });
  }
  file.push(separator(), {
    label: t('menu.close'),
    shortcut: mapped('closeFile'),
    action: handlers.onCloseFile,
  });
  // Listed only while a closed file can be brought back, as Open Recent is.
  if (state.canReopenClosed) {
    file.push({
      label: t('menu.reopenClosed'),
      shortcut: mapped('reopenClosed'),
      action: handlers.onReopenClosed,
    });
  }
  file.push(
    separator(),
    { label: t('menu.save'), shortcut: mapped('save'), action: handlers.onSave },
    { label: t('menu.saveAs'), shortcut: mapped('saveAs'), action: handlers.onSaveAs },
    { label: t('menu.quickOpen'), shortcut: mapped('quickOpen'), action: handlers.onQuickOpen },
    separator(),
    { label: t('menu.exportHtml'), action: handlers.onExportHtml },
    // Our shell prints PDF on Linux as well, so the entry stays enabled there.
    { label: t('menu.exportPdf'), action: handlers.onExportPdf },
    separator(),
    { label: t('menu.settings'), shortcut: mapped('settings'), action: handlers.onOpenSettings },
  );

  const edit: MenuEntry[] = [
    editor('menu.undo', 'undo', 'Ctrl+Z'),
    editor('menu.redo', 'redo', 'Ctrl+Y / Ctrl+Shift+Z'),
    separator(),
    editor('menu.cut', 'cut', 'Ctrl+X'),
    editor('menu.copy', 'copy', 'Ctrl+C'),
    editor('menu.paste', 'paste', 'Ctrl+V'),
    editor('menu.selectAll', 'selectAll', 'Ctrl+A'),
    separator(),
    editor('menu.find', 'find', mapped('find')),
    editor('menu.findReplace', 'findReplace', mapped('findReplace')),
  ];

  const headings = [1, 2, 3, 4, 5, 6].map((level) =>
    editor(`menu.heading${level}`, `heading${level}`, `Ctrl+${level}`),
  );
  const paragraph: MenuEntry[] = [
    ...headings,
    editor('menu.paragraphText', 'paragraph', 'Ctrl+0'),
    separator(),
    editor('menu.bulletList', 'bulletList', 'Ctrl+Shift+8'),
    editor('menu.orderedList', 'orderedList', 'Ctrl+Shift+7'),
    editor('menu.taskList', 'taskList', 'Ctrl+Shift+X'),
    separator(),
    editor('menu.blockquote', 'blockquote', 'Ctrl+Shift+Q'),
    editor('menu.hr', 'hr'),
    editor('menu.codeBlock', 'codeBlock', 'Ctrl+Shift+K'),
    editor('menu.toc', 'toc'),
    editor('menu.table', 'table', 'Ctrl+T'),
    {
      label: t('menu.tableEdit'),
      children: [
        editor('table.toolbar.insertRowBelow', 'tableRowBelow'),
        editor('table.toolbar.insertRowAbove', 'tableRowAbove'),
        editor('table.toolbar.deleteRow', 'tableRowDelete'),
        separator(),
        editor('table.toolbar.insertColLeft', 'tableColLeft'),
        editor('table.toolbar.insertColRight', 'tableColRight'),
        editor('table.toolbar.deleteCol', 'tableColDelete'),
        separator(),
        editor('table.toolbar.alignLeft', 'tableAlignLeft'),
        editor('table.toolbar.alignCenter', 'tableAlignCenter'),
        editor('table.toolbar.alignRight', 'tableAlignRight'),
        separator(),
        editor('table.toolbar.delete', 'tableDelete'),
      ],
    },
    editor('menu.mathBlock', 'mathBlock', 'Ctrl+Shift+M'),
    editor('menu.mermaid', 'mermaid'),
  ];

  const format: MenuEntry[] = [
    editor('menu.bold', 'bold', 'Ctrl+B'),
    editor('menu.italic', 'italic', 'Ctrl+I'),
    editor('menu.strikethrough', 'strikethrough'),
    editor('menu.inlineCode', 'inlineCode', 'Ctrl+Shift+`'),
    editor('menu.highlight', 'highlight'),
    editor('menu.underline', 'underline'),
    editor('menu.superscript', 'superscript'),
    editor('menu.subscript', 'subscript'),
    separator(),
    editor('menu.link', 'link', 'Ctrl+K'),
    editor('menu.image', 'image', 'Ctrl+Shift+I'),
    editor('menu.copyHtml', 'copyHtml'),
  ];

  const sidebarTabEntry = (key: string, tab: SidebarTab): MenuEntry => ({
    label: t(key),
    action: () => handlers.onSidebarTab(tab),
    checked: state.sidebarVisible && state.sidebarTab === tab,
  });
  const view: MenuEntry[] = [
    {
      label: t('menu.sidebar'),
      shortcut: mapped('toggleSidebar'),
      action: handlers.onToggleSidebar,
      checked: state.sidebarVisible,
    },
    {
      label: t('menu.globalSearch'),
      shortcut: mapped('globalSearch'),
      action: handlers.onGlobalSearch,
    },
    separator(),
    {
      label: t('menu.preview'),
      action: () => handlers.onSetEditorMode('preview'),
      checked: state.editorMode === 'preview',
    },
    {
      id: 'menu.source',
      label: t('menu.source'),
      shortcut: mapped('toggleMode'),
      action: handlers.onToggleEditorMode,
      checked: state.editorMode === 'source',
    },
    separator(),
    {
      label: t('menu.focus'),
      shortcut: mapped('focusMode'),
      action: handlers.onToggleFocus,
      checked: state.focusMode,
    },
    {
      label: t('menu.typewriter'),
      shortcut: mapped('typewriterMode'),
      action: handlers.onToggleTypewriter,
      checked: state.typewriterMode,
    },
    separator(),
    sidebarTabEntry('menu.files', 'files'),
    sidebarTabEntry('menu.outline', 'outline'),
    sidebarTabEntry('menu.recent', 'recent'),
  ];

  const theme: MenuEntry[] = [];
  for (const group of markdownThemeGroups) {
    for (const info of markdownThemes.filter((entry) => entry.group === group)) {
      theme.push({
        label: t(info.nameKey),
        action: () => handlers.onSelectMarkdownTheme(info.id),
        checked: state.markdownTheme === info.id,
      });
    }
    theme.push(separator());
  }
  theme.push({ label: t('menu.themeSettings'), action: handlers.onOpenAppearanceSettings });

  const help: MenuEntry[] = [
    { label: t('menu.shortcuts'), action: handlers.onOpenShortcuts },
    { label: t('menu.checkUpdates'), action: handlers.onCheckUpdates },
    { label: t('menu.about'), action: handlers.onOpenAbout },
  ];

  const model: MenuGroup[] = [
    { id: 'menu.file', label: t('menu.file'), items: file },
    { id: 'menu.edit', label: t('menu.edit'), items: edit },
    { id: 'menu.paragraph', label: t('menu.paragraph'), items: paragraph },
    { id: 'menu.format', label: t('menu.format'), items: format },
    { id: 'menu.view', label: t('menu.view'), items: view },
    { id: 'menu.theme', label: t('menu.theme'), items: theme },
    { id: 'menu.help', label: t('menu.help'), items: help },
  ];
  return state.documentEditable ? model : withReadOnlyRules(model);
}

function disableAll(entries: readonly MenuEntry[], keep: ReadonlySet<string>): MenuEntry[] {
  return entries.map((entry) => {
    if (entry.separator) return entry;
    const next: MenuEntry = { ...entry };
    if (entry.id === undefined || !keep.has(entry.id)) next.disabled = true;
    if (entry.children) next.children = disableAll(entry.children, keep);
    return next;
  });
}

/** Per group, the entries that stay enabled for a read-only document; other groups are untouched. */
const readOnlyKeep: Readonly<Record<string, ReadonlySet<string>>> = {
  'menu.edit': new Set(['menu.copy', 'menu.selectAll', 'menu.find']),
  'menu.paragraph': new Set(),
  'menu.format': new Set(['menu.copyHtml']),
};

/**
 * The read-only pass: in Edit only Copy, Select All and Find stay enabled;
 * Paragraph is wholly disabled (the table submenu included); in Format only
 * Copy as HTML stays; in View Source Mode is disabled while Live Preview
 * stays. Separators are untouched.
 */
export function withReadOnlyRules(model: readonly MenuGroup[]): MenuGroup[] {
  return model.map((group) => {
    const keep = readOnlyKeep[group.id];
    if (keep) return { ...group, items: disableAll(group.items, keep) };
    if (group.id !== 'menu.view') return group;
    return {
      ...group,
      items: group.items.map((entry) =>
        entry.id === 'menu.source' ? { ...entry, disabled: true } : entry,
      ),
    };
  });
}
