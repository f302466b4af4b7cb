// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultShortcuts } from '../base';
import { shortcutGroups, ShortcutsDialog } from './ShortcutsDialog';

afterEach(cleanup);

const keysOf = (groups: ReturnType<typeof shortcutGroups>, labelKey: string) =>
  groups.flatMap((group) => group.rows).find((row) => row.labelKey === labelKey)?.keys;

describe('the shortcuts list', () => {
  it('has its seven groups in order, with the person’s keys and the fixed ones', () => {
    const groups = shortcutGroups({ ...defaultShortcuts(false), save: 'Mod+Alt+S' }, false);
    expect(groups.map((group) => group.titleKey)).toEqual([
      'shortcuts.file',
      'shortcuts.edit',
      'shortcuts.workspace',
      'shortcuts.paragraph',
      'shortcuts.format',
      'shortcuts.view',
      'shortcuts.components',
    ]);
    expect(keysOf(groups, 'shortcuts.save')).toBe('Ctrl+Alt+S');
    expect(keysOf(groups, 'shortcuts.redo')).toBe('Ctrl+Y / Ctrl+Shift+Z');
    expect(keysOf(groups, 'menu.heading6')).toBe('Ctrl+6');
    expect(keysOf(groups, 'tree.newFolder')).toBe('Alt+Shift+N');
  });

  it('writes keys the macOS way there', () => {
    const groups = shortcutGroups(defaultShortcuts(true), true);
    expect(keysOf(groups, 'shortcuts.save')).toBe('⌘S');
    expect(keysOf(groups, 'shortcuts.findReplace')).toBe('⌘⌥F');
    expect(keysOf(groups, 'shortcuts.redo')).toBe('⌘+Shift+Z');
    expect(keysOf(groups, 'tree.newFile')).toBe('⌥+N');
    expect(keysOf(groups, 'tree.delete')).toBe('⌫');
  });

  it('closes with its button and with Escape', () => {
    const onClose = vi.fn();
    render(<ShortcutsDialog locale="en" shortcutMap={defaultShortcuts(false)} onClose={onClose} />);
    expect(screen.getByRole('dialog', { name: 'Keyboard Shortcuts' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
