// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  buildMenubarModel,
  type MenuEntry,
  type MenuGroup,
  type MenubarHandlers,
  type MenubarState,
} from './menubarModel';
import { defaultShortcuts } from '../base';

function handlers(): MenubarHandlers {
  const names = [
    'onNewFile',
    'onOpen',
    'onOpenFolder',
    'onOpenRecent',
    'onCloseFile',
    'onReopenClosed',
    'onSave',
    'onSaveAs',
    'onQuickOpen',
    'onGlobalSearch',
    'onExportHtml',
    'onExportPdf',
    'onOpenSettings',
    'onOpenAppearanceSettings',
    'onSelectMarkdownTheme',
    'onEditorAction',
    'onToggleSidebar',
    'onSidebarTab',
    'onSetEditorMode',
    'onToggleEditorMode',
    'onToggleFocus',
    'onToggleTypewriter',
    'onOpenShortcuts',
    'onOpenAbout',
    'onCheckUpdates',
  ];
  return Object.fromEntries(names.map((name) => [name, vi.fn()])) as unknown as MenubarHandlers;
}

const baseState: MenubarState = {
  sidebarVisible: true,
  sidebarTab: 'files',
  editorMode: 'preview',
  documentEditable: true,
  focusMode: false,
  typewriterMode: false,
  markdownTheme: 'github',
  recentFiles: [],
  canReopenClosed: false,
  shortcutMap: defaultShortcuts(false),
};

function group(model: MenuGroup[], label: string): MenuEntry[] {
  const found = model.find((g) => g.label === label);
  if (!found) throw new Error(`no group ${label}`);
  return found.items;
}

function entry(items: MenuEntry[], label: string): MenuEntry {
  const found = items.find((e) => e.label === label);
  if (!found) throw new Error(`no entry ${label}`);
  return found;
}

/** Labels of the enabled, non-separator entries, submenus included. */
function enabledLabels(items: MenuEntry[]): string[] {
  return items.flatMap((e) => [
    ...(e.separator || e.disabled ? [] : [e.label]),
    ...enabledLabels(e.children ?? []),
  ]);
}

describe('buildMenubarModel', () => {
  it('has the seven groups in order', () => {
    const model = buildMenubarModel(handlers(), baseState, 'en');
    expect(model.map((g) => g.label)).toEqual([
      'File',
      'Edit',
      'Paragraph',
      'Format',
      'View',
      'Theme',
      'Help',
    ]);
  });

  it.each([
    ['no recent files: no Open Recent entry', 0, null],
    ['three recent files: all listed', 3, 3],
    ['25 recent files: the 10 newest', 25, 10],
  ])('%s', (_name, count, listed) => {
    const recentFiles = Array.from({ length: count }, (_, i) => `/docs/n${i}.md`);
    const h = handlers();
    const file = group(buildMenubarModel(h, { ...baseState, recentFiles }, 'en'), 'File');
    const recent = file.find((e) => e.label === 'Open Recent');
    if (listed === null) {
      expect(recent).toBeUndefined();
      return;
    }
    expect(recent?.children?.map((c) => c.label)).toEqual(
      recentFiles.slice(0, listed).map((_, i) => `n${i}.md`),
    );
    expect(recent?.children?.[0].title).toBe('/docs/n0.md');
    recent?.children?.[1].action?.();
    expect(h.onOpenRecent).toHaveBeenCalledWith('/docs/n1.md');
  });

  it('keeps Export PDF enabled, since the shell prints PDF on Linux', () => {
    const file = group(buildMenubarModel(handlers(), baseState, 'en'), 'File');
    expect(entry(file, 'Export PDF…').disabled).toBeFalsy();
  });

  it('lists Reopen Closed File only while there is something to reopen', () => {
    const closed = group(buildMenubarModel(handlers(), baseState, 'en'), 'File');
    expect(closed.find((e) => e.label === 'Reopen Closed File')).toBeUndefined();
    const h = handlers();
    const open = group(buildMenubarModel(h, { ...baseState, canReopenClosed: true }, 'en'), 'File');
    const reopen = entry(open, 'Reopen Closed File');
    expect(reopen.disabled).toBeFalsy();
    expect(reopen.shortcut).toBe('Ctrl+Shift+T');
    reopen.action?.();
    expect(h.onReopenClosed).toHaveBeenCalledOnce();
    // It sits after Close, before the separator that leads to Save.
    const labels = open.map((e) => (e.separator ? '|' : e.label));
    expect(labels.slice(labels.indexOf('Close File'), labels.indexOf('Save'))).toEqual([
      'Close File',
      'Reopen Closed File',
      '|',
    ]);
  });

  it('shows each changeable shortcut as the user bound it, the editor keys as fixed texts', () => {
    const shortcutMap = {
      ...defaultShortcuts(false),
      quickOpen: 'Mod+Shift+P',
      findReplace: 'Mod+Alt+F',
      focusMode: 'F7',
      toggleMode: 'Meta+Alt+M',
      reopenClosed: 'Alt+R',
    };
    const model = buildMenubarModel(
      handlers(),
      { ...baseState, shortcutMap, canReopenClosed: true },
      'en',
    );
    const shortcuts = (label: string) =>
      Object.fromEntries(
        group(model, label)
          .filter((e) => e.shortcut)
          .map((e) => [e.label, e.shortcut]),
      );
    expect(shortcuts('File')).toMatchObject({
      'Quick Open…': 'Ctrl+Shift+P',
      'Reopen Closed File': 'Alt+R',
      Save: 'Ctrl+S',
    });
    expect(shortcuts('Edit')).toMatchObject({
      Find: 'Ctrl+F',
      'Find and Replace': 'Ctrl+Alt+F',
      Undo: 'Ctrl+Z',
    });
    expect(shortcuts('View')).toMatchObject({ 'Focus Mode': 'F7', 'Source Mode': 'Win+Alt+M' });
    expect(shortcuts('Paragraph')).toMatchObject({ 'Insert Table…': 'Ctrl+T' });
  });

  it('routes editor entries to onEditorAction with the action name', () => {
    const h = handlers();
    const model = buildMenubarModel(h, baseState, 'en');
    entry(group(model, 'Paragraph'), 'Heading 3').action?.();
    entry(group(model, 'Format'), 'Inline Code').action?.();
    const tableEdit = entry(group(model, 'Paragraph'), 'Edit Table');
    entry(tableEdit.children!, 'Delete column').action?.();
    expect(vi.mocked(h.onEditorAction).mock.calls).toEqual([
      ['heading3'],
      ['inlineCode'],
      ['tableColDelete'],
    ]);
  });

  it('checks the view entries from the state', () => {
    const view = group(
      buildMenubarModel(
        handlers(),
        { ...baseState, editorMode: 'source', sidebarTab: 'outline', focusMode: true },
        'en',
      ),
      'View',
    );
    expect(entry(view, 'Sidebar').checked).toBe(true);
    expect(entry(view, 'Preview Mode').checked).toBe(false);
    expect(entry(view, 'Source Mode').checked).toBe(true);
    expect(entry(view, 'Focus Mode').checked).toBe(true);
    expect(entry(view, 'Typewriter Mode').checked).toBe(false);
    expect(entry(view, 'Outline').checked).toBe(true);
    expect(entry(view, 'Files').checked).toBe(false);
    expect(entry(view, 'Sidebar').checked).toBe(true);
    expect(entry(view, 'Search in Files').checked).toBeUndefined();
  });

  it('checks no sidebar tab while the sidebar is hidden', () => {
    const view = group(
      buildMenubarModel(handlers(), { ...baseState, sidebarVisible: false }, 'en'),
      'View',
    );
    expect(entry(view, 'Files').checked).toBe(false);
  });

  it('lists the themes in their three groups, then the theme settings', () => {
    const h = handlers();
    const theme = group(
      buildMenubarModel(h, { ...baseState, markdownTheme: 'nord' }, 'zh'),
      '主题',
    );
    const shape = theme.map((e) => (e.separator ? '|' : e.checked ? `[${e.label}]` : e.label));
    expect(shape.filter((s) => s === '|')).toHaveLength(3);
    expect(shape.indexOf('|')).toBe(5);
    expect(theme.filter((e) => e.checked)).toHaveLength(1);
    theme[0].action?.();
    expect(h.onSelectMarkdownTheme).toHaveBeenCalledWith('pixyll');
    expect(theme[theme.length - 1].label).toBe('主题设置…');
  });

  it('narrows a read-only document to reading entries', () => {
    const model = buildMenubarModel(handlers(), { ...baseState, documentEditable: false }, 'en');
    expect(enabledLabels(group(model, 'Edit'))).toEqual(['Copy', 'Select All', 'Find']);
    expect(enabledLabels(group(model, 'Paragraph'))).toEqual([]);
    expect(enabledLabels(group(model, 'Format'))).toEqual(['Copy as HTML']);
    const view = group(model, 'View');
    expect(entry(view, 'Source Mode').disabled).toBe(true);
    expect(entry(view, 'Preview Mode').disabled).toBeFalsy();
    expect(enabledLabels(group(model, 'File'))).toEqual(
      enabledLabels(group(buildMenubarModel(handlers(), baseState, 'en'), 'File')),
    );
    const separators = (items: MenuEntry[]) => items.filter((e) => e.separator);
    expect(separators(group(model, 'Edit')).every((e) => e.disabled === undefined)).toBe(true);
  });

  it('leaves an editable document fully enabled', () => {
    const model = buildMenubarModel(handlers(), baseState, 'en');
    expect(enabledLabels(group(model, 'Paragraph'))).toContain('Delete table');
  });
});
