import { describe, expect, it, vi } from 'vitest';
import {
  buildMenubarModel,
  type MenuEntry,
  type MenuGroup,
  type MenubarHandlers,
  type MenubarState,
} from './menubarModel';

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

  it('enables Reopen Closed File only while there is something to reopen', () => {
    const closed = group(buildMenubarModel(handlers(), baseState, 'en'), 'File');
    expect(entry(closed, 'Reopen Closed File').disabled).toBe(true);
    const open = group(
      buildMenubarModel(handlers(), { ...baseState, canReopenClosed: true }, 'en'),
      'File',
    );
    expect(entry(open, 'Reopen Closed File').disabled).toBe(false);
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
