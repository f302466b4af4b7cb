// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { openDialogNames } from '../base/ui';
import { defaultShortcuts, type KeyEventLike } from '../base';
import { Settings } from './Settings';
import type { SettingsHandlers, SettingsValues } from './settingsModel';
import { recordShortcutKey } from './ShortcutsPage';

afterEach(cleanup);

function key(init: Partial<KeyEventLike> & { key: string; code: string }): KeyEventLike {
  return { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...init };
}

describe('recording a shortcut', () => {
  const map = defaultShortcuts(false);
  it.each([
    [
      'Control alone',
      'open',
      key({ key: 'Control', code: 'ControlLeft', ctrlKey: true }),
      { kind: 'invalid' },
    ],
    ['Shift+A', 'open', key({ key: 'A', code: 'KeyA', shiftKey: true }), { kind: 'invalid' }],
    ['a letter alone', 'open', key({ key: 'a', code: 'KeyA' }), { kind: 'invalid' }],
    [
      'Ctrl+J',
      'open',
      key({ key: 'j', code: 'KeyJ', ctrlKey: true }),
      { kind: 'store', map: { ...map, open: 'Mod+J' } },
    ],
    [
      'F7',
      'focusMode',
      key({ key: 'F7', code: 'F7' }),
      { kind: 'store', map: { ...map, focusMode: 'F7' } },
    ],
    [
      'Ctrl+S, which save holds',
      'open',
      key({ key: 's', code: 'KeyS', ctrlKey: true }),
      { kind: 'taken', labelKey: 'shortcuts.save' },
    ],
    [
      'Ctrl+B, reserved for bold',
      'open',
      key({ key: 'b', code: 'KeyB', ctrlKey: true }),
      { kind: 'taken', labelKey: 'shortcuts.bold' },
    ],
    [
      'F2, reserved for renaming',
      'open',
      key({ key: 'F2', code: 'F2' }),
      { kind: 'taken', labelKey: 'tree.rename' },
    ],
    [
      'its own key again',
      'save',
      key({ key: 's', code: 'KeyS', ctrlKey: true }),
      { kind: 'store', map },
    ],
    ['Escape', 'open', key({ key: 'Escape', code: 'Escape' }), { kind: 'cancel' }],
  ] as const)('%s', (_name, action, event, expected) => {
    expect(recordShortcutKey(map, action, event, false)).toEqual(expected);
  });
});

function values(overrides: Partial<SettingsValues> = {}): SettingsValues {
  return {
    locale: 'en',
    theme: 'light',
    markdownTheme: 'github',
    restoreLastFolder: true,
    restoreLastFile: true,
    confirmDiscard: true,
    confirmDelete: true,
    recentFilesLimit: 12,
    sidebarVisible: true,
    defaultSidebarTab: 'files',
    defaultEditorMode: 'preview',
    fontSize: 15,
    lineHeight: 1.75,
    fontFamily: 'system',
    monoFontFamily: 'system',
    editorZoom: 100,
    editorWidthPreset: 'full',
    focusMaxWidth: 40,
    lineNumbers: false,
    wordWrap: true,
    tabSize: 2,
    spellCheck: false,
    typewriterPadding: 40,
    showStatusBar: true,
    externalOpenReadOnly: true,
    autoAddDocumentFolder: false,
    newDocumentMetadata: false,
    metadataTitle: 'title',
    metadataAuthor: 'author',
    launchAtLogin: null,
    systemSettingsBusy: false,
    shortcutMap: defaultShortcuts(false),
    aiConfig: {
      enabled: false,
      provider: 'deepseek',
      protocol: 'openai',
      baseUrl: 'https://api.deepseek.com',
      model: 'deepseek-chat',
      temperature: 0.4,
      maxTokens: 32768,
    },
    ...overrides,
  };
}

function handlers(): SettingsHandlers {
  return new Proxy({} as SettingsHandlers, {
    get: (target, name: string) => {
      const record = target as unknown as Record<string, unknown>;
      record[name] ??= vi.fn();
      return record[name];
    },
  });
}

function open(category: Parameters<typeof Settings>[0]['initialCategory'] = 'general') {
  resetSettingsForTests();
  const onClose = vi.fn();
  const h = handlers();
  const view = render(
    <Settings initialCategory={category} onClose={onClose} values={values()} handlers={h} />,
  );
  return { view, onClose, h };
}

const navItems = () =>
  [...document.querySelectorAll('.settings-nav-item')].map((item) => item.textContent);
const pageTitle = () => document.querySelector('.settings-page-title')?.textContent ?? null;

describe('the settings dialog', () => {
  it('opens on its category with the search focused, and counts as an open dialog', () => {
    const { view } = open('appearance');
    expect(pageTitle()).toBe('Appearance');
    expect(document.activeElement).toBe(screen.getByPlaceholderText('Search settings'));
    expect(openDialogNames()).toEqual(['settings']);
    view.unmount();
    expect(openDialogNames()).toEqual([]);
  });

  it('filters the categories and comes back to the selected page', () => {
    open('general');
    const search = screen.getByPlaceholderText('Search settings');
    fireEvent.change(search, { target: { value: 'zoom' } });
    expect(navItems()).toEqual(['Editor', 'Shortcuts']);
    expect(pageTitle()).toBe('Editor');
    fireEvent.change(search, { target: { value: 'nothing like it' } });
    expect(navItems()).toEqual([]);
    expect(document.querySelector('.settings-empty')?.textContent).toBe('No matching settings');
    fireEvent.change(search, { target: { value: '' } });
    expect(navItems()).toHaveLength(8);
    expect(pageTitle()).toBe('General');
  });

  it('reports a switch and a select at once', () => {
    const { h } = open('editor');
    fireEvent.click(screen.getByRole('switch', { name: 'Line Numbers' }));
    expect(h.onLineNumbers).toHaveBeenCalledWith(true);
    fireEvent.change(screen.getByLabelText('Default Editor Mode'), { target: { value: 'source' } });
    expect(h.onDefaultEditorMode).toHaveBeenCalledWith('source');
  });

  it('keeps launch at login disabled while unknown', () => {
    open('general');
    const toggle = screen.getByRole<HTMLButtonElement>('switch', { name: 'Launch at Login' });
    expect(toggle.disabled).toBe(true);
  });

  it('records a shortcut; Escape ends a recording first, then closes', () => {
    const { onClose, h } = open('shortcuts');
    const recorder = screen.getByRole('button', { name: 'Open File' });
    fireEvent.click(recorder);
    expect(recorder.textContent).toBe('Press a shortcut…');
    fireEvent.keyDown(recorder, { key: 'Control', code: 'ControlLeft', ctrlKey: true });
    expect(screen.getByRole('alert').textContent).toBe(
      'Use Ctrl, Command, or Alt, or an F1–F12 function key',
    );
    fireEvent.keyDown(recorder, { key: 's', code: 'KeyS', ctrlKey: true });
    expect(screen.getByRole('alert').textContent).toBe(
      'This shortcut is already assigned to “Save”',
    );
    expect(h.onShortcutMap).not.toHaveBeenCalled();
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(recorder.textContent).toBe('Ctrl+O');
    expect(onClose).not.toHaveBeenCalled();
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stores a recorded key and stops recording', () => {
    const { h, onClose } = open('shortcuts');
    const recorder = screen.getByRole('button', { name: 'Open File' });
    fireEvent.click(recorder);
    fireEvent.keyDown(recorder, { key: 'j', code: 'KeyJ', ctrlKey: true });
    expect(h.onShortcutMap).toHaveBeenCalledWith({ ...defaultShortcuts(false), open: 'Mod+J' });
    expect(screen.queryByRole('alert')).toBeNull();
    // Escape on the recorder is the recorder's own: it never closes the dialog.
    fireEvent.keyDown(recorder, { key: 'Escape', code: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});
