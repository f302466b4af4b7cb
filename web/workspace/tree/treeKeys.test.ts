import { describe, expect, it, vi } from 'vitest';
import type { TreeActions } from './treeActions';
import { runTreeKey, type TreeKey } from './treeKeys';

function fakeActions(): TreeActions {
  return {
    open: vi.fn(),
    toggle: vi.fn(),
    startCreate: vi.fn(),
    startRename: vi.fn(),
    remove: vi.fn(),
    paste: vi.fn(),
    setClipboard: vi.fn(),
    copyText: vi.fn(),
    showInFileManager: vi.fn(),
    refresh: vi.fn(),
    removeRoot: vi.fn(),
  };
}

function key(name: string, mods: Partial<TreeKey> = {}): TreeKey {
  return {
    key: name,
    code: /^[a-z]$/i.test(name) ? `Key${name.toUpperCase()}` : name,
    altKey: false,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  };
}

const root = { path: '/w', isDir: true, isRoot: true };
const folder = { path: '/w/notes', isDir: true, isRoot: false };
const doc = { path: '/w/notes/a.md', isDir: false, isRoot: false };

describe('runTreeKey', () => {
  it.each([
    ['Enter opens a document', key('Enter'), doc, 'open', ['/w/notes/a.md']],
    ['Enter expands a folder', key('Enter'), folder, 'toggle', ['/w/notes']],
    ['F2 renames', key('F2'), doc, 'startRename', [{ path: '/w/notes/a.md', isDir: false }]],
    ['Delete deletes', key('Delete'), folder, 'remove', [{ path: '/w/notes', isDir: true }]],
    [
      'Alt+N creates a file beside a document',
      key('n', { altKey: true }),
      doc,
      'startCreate',
      ['/w/notes', 'file'],
    ],
    [
      'Alt+Shift+N creates a folder inside a folder',
      key('N', { altKey: true, shiftKey: true }),
      folder,
      'startCreate',
      ['/w/notes', 'folder'],
    ],
    ['Ctrl+V pastes beside a document', key('v', { ctrlKey: true }), doc, 'paste', ['/w/notes']],
    [
      'Ctrl+X cuts a document',
      key('x', { ctrlKey: true }),
      doc,
      'setClipboard',
      ['cut', '/w/notes/a.md'],
    ],
    [
      'Ctrl+C copies a document',
      key('C', { ctrlKey: true }),
      doc,
      'setClipboard',
      ['copy', '/w/notes/a.md'],
    ],
    ['F5 refreshes with nothing selected', key('F5'), null, 'refresh', []],
  ] as const)('%s', (_name, pressed, target, action, args) => {
    const actions = fakeActions();
    expect(runTreeKey(pressed, target, actions)).toBe(true);
    expect(actions[action]).toHaveBeenCalledWith(...args);
  });

  it.each([
    ['F2 on the root', key('F2'), root, true],
    ['Delete on the root', key('Delete'), root, true],
    ['Ctrl+X on a folder, which the tree still takes', key('x', { ctrlKey: true }), folder, false],
    ['Ctrl+Shift+V', key('V', { ctrlKey: true, shiftKey: true }), doc, true],
    ['Ctrl+Alt+N', key('n', { ctrlKey: true, altKey: true }), doc, true],
    ['a letter', key('a'), doc, true],
    ['Enter with nothing selected', key('Enter'), null, true],
  ] as const)('does nothing for %s', (_name, pressed, target, leftToPage) => {
    const actions = fakeActions();
    expect(runTreeKey(pressed, target, actions)).toBe(!leftToPage);
    for (const action of Object.values(actions)) expect(action).not.toHaveBeenCalled();
  });
});
