// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { getSetting, resetSettingsForTests, settingsSnapshot } from './settings';
import {
  defaultShortcuts,
  eventToAccelerator,
  findReservedShortcut,
  findShortcutConflict,
  formatAccelerator,
  isValidAccelerator,
  loadShortcuts,
  saveShortcuts,
  shortcutTable,
  shortcutsKey,
  toNativeAccelerator,
  type KeyEventLike,
} from './shortcuts';

function key(init: Partial<KeyEventLike> & { key: string; code: string }): KeyEventLike {
  return { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...init };
}

describe('eventToAccelerator', () => {
  it.each([
    ['a letter with Control', key({ key: 's', code: 'KeyS', ctrlKey: true }), 'Mod+S'],
    [
      'a letter on a German layout comes from the key position',
      key({ key: 'z', code: 'KeyY', ctrlKey: true }),
      'Mod+Y',
    ],
    [
      'a Cyrillic letter keeps its Latin key',
      key({ key: 'ы', code: 'KeyS', ctrlKey: true }),
      'Mod+S',
    ],
    [
      'Shift with a digit',
      key({ key: '!', code: 'Digit1', ctrlKey: true, shiftKey: true }),
      'Mod+Shift+1',
    ],
    [
      'the equals key giving "+" with Shift',
      key({ key: '+', code: 'Equal', ctrlKey: true, shiftKey: true }),
      'Mod+=',
    ],
    ['the equals key alone', key({ key: '=', code: 'Equal', ctrlKey: true }), 'Mod+='],
    ['the keypad plus', key({ key: '+', code: 'NumpadAdd', ctrlKey: true }), 'Mod+='],
    ['minus', key({ key: '-', code: 'Minus', ctrlKey: true }), 'Mod+-'],
    ['the keypad minus', key({ key: '-', code: 'NumpadSubtract', ctrlKey: true }), 'Mod+-'],
    ['comma', key({ key: ',', code: 'Comma', ctrlKey: true }), 'Mod+,'],
    ['slash', key({ key: '/', code: 'Slash', ctrlKey: true }), 'Mod+/'],
    ['Space', key({ key: ' ', code: 'Space', ctrlKey: true }), 'Mod+Space'],
    ['an arrow', key({ key: 'ArrowUp', code: 'ArrowUp', altKey: true }), 'Alt+Up'],
    ['a function key alone', key({ key: 'F8', code: 'F8' }), 'F8'],
    ['Shift with a function key', key({ key: 'F5', code: 'F5', shiftKey: true }), 'Shift+F5'],
    ['the Windows key', key({ key: 'e', code: 'KeyE', metaKey: true }), 'Meta+E'],
    [
      'all modifiers in order',
      key({ key: 'K', code: 'KeyK', ctrlKey: true, metaKey: true, altKey: true, shiftKey: true }),
      'Mod+Meta+Alt+Shift+K',
    ],
    ['Control alone', key({ key: 'Control', code: 'ControlLeft', ctrlKey: true }), null],
    ['Shift alone', key({ key: 'Shift', code: 'ShiftLeft', shiftKey: true }), null],
    ['AltGraph alone', key({ key: 'AltGraph', code: 'AltRight' }), null],
    [
      'a key of a composition',
      key({ key: 'Enter', code: 'Enter', ctrlKey: true, isComposing: true }),
      null,
    ],
    [
      'a key reported as code 229',
      key({ key: 'Process', code: 'KeyS', ctrlKey: true, keyCode: 229 }),
      null,
    ],
  ])('%s', (_name, event, expected) => {
    expect(eventToAccelerator(event, false)).toBe(expected);
  });

  it('reads Command as Mod and Control as Ctrl on macOS', () => {
    expect(eventToAccelerator(key({ key: 's', code: 'KeyS', metaKey: true }), true)).toBe('Mod+S');
    expect(
      eventToAccelerator(key({ key: 'f', code: 'KeyF', metaKey: true, ctrlKey: true }), true),
    ).toBe('Mod+Ctrl+F');
  });
});

describe('isValidAccelerator', () => {
  it.each([
    ['Mod+S', true],
    ['Alt+X', true],
    ['Mod+Shift+S', true],
    ['F8', true],
    ['F12', true],
    ['Shift+F5', true],
    ['Shift+A', false],
    ['A', false],
    ['Tab', false],
    ['F13', false],
    ['Shift+Tab', false],
    ['', false],
    ['Mod+', false],
    ['+', false],
  ])('%j → %s', (text, valid) => {
    expect(isValidAccelerator(text)).toBe(valid);
  });
});

describe('formatAccelerator and toNativeAccelerator', () => {
  it.each([
    ['Mod+Shift+S', 'Ctrl+Shift+S', '⌘⇧S', 'CmdOrCtrl+Shift+S'],
    ['Meta+Alt+E', 'Win+Alt+E', 'Meta⌥E', 'Super+Alt+E'],
    ['Mod+Ctrl+F', 'Ctrl+Ctrl+F', '⌘⌃F', 'CmdOrCtrl+Ctrl+F'],
    ['F11', 'F11', 'F11', 'F11'],
    ['Mod+=', 'Ctrl+=', '⌘=', 'CmdOrCtrl+='],
  ])('%s', (text, elsewhere, mac, native) => {
    expect(formatAccelerator(text, false)).toBe(elsewhere);
    expect(formatAccelerator(text, true)).toBe(mac);
    expect(toNativeAccelerator(text)).toBe(native);
  });
});

describe('findShortcutConflict', () => {
  const map = defaultShortcuts(false);
  it.each([
    ['open', 'Mod+S', 'save'],
    ['save', 'Mod+S', null],
    ['open', 'Mod+J', null],
    ['new', 'F11', 'fullscreen'],
  ] as const)('%s taking %s clashes with %s', (action, accelerator, expected) => {
    expect(findShortcutConflict(map, action, accelerator)).toBe(expected);
  });
});

describe('defaults and reserved keys', () => {
  it('differ on macOS in replace and full screen', () => {
    const mac = defaultShortcuts(true);
    const other = defaultShortcuts(false);
    expect(mac.findReplace).toBe('Mod+Alt+F');
    expect(mac.fullscreen).toBe('Mod+Ctrl+F');
    expect(other.findReplace).toBe('Mod+H');
    expect(other.fullscreen).toBe('F11');
    other.save = 'changed';
    expect(defaultShortcuts(false).save).toBe('Mod+S');
  });

  it('never clash with each other or with a reserved key', () => {
    for (const mac of [false, true]) {
      const map = defaultShortcuts(mac);
      const values = Object.values(map);
      expect(new Set(values).size).toBe(values.length);
      expect(values.filter((value) => findReservedShortcut(value, mac))).toEqual([]);
      expect(values.every(isValidAccelerator)).toBe(true);
    }
  });

  it('reserve Mod+Y for redo except on macOS', () => {
    expect(findReservedShortcut('Mod+Y', false)?.labelKey).toBe('shortcuts.redo');
    expect(findReservedShortcut('Mod+Y', true)).toBeNull();
    expect(findReservedShortcut('Mod+B', false)?.labelKey).toBe('shortcuts.bold');
  });
});

describe('loadShortcuts', () => {
  const defaults = defaultShortcuts(false);
  const stored = (text: string) => resetSettingsForTests({ preferences: { shortcuts: text } });

  beforeEach(() => resetSettingsForTests());

  it('gives the defaults without a stored map', () => {
    expect(loadShortcuts(false)).toEqual(defaults);
  });

  it.each([
    ['text that is not JSON', '{not json'],
    ['an array', '["Mod+J"]'],
    ['null', 'null'],
    ['a number', '42'],
  ])('gives the defaults for %s', (_name, text) => {
    stored(text);
    expect(loadShortcuts(false)).toEqual(defaults);
  });

  it('takes valid stored keys, drops unknown actions and puts back bad values', () => {
    stored(
      JSON.stringify({
        open: 'Mod+J',
        save: 'Shift+A',
        saveAs: 42,
        quickOpen: '',
        bogus: 'Mod+Q',
        focusMode: 'F7',
      }),
    );
    const map = loadShortcuts(false);
    expect(map).toEqual({ ...defaults, open: 'Mod+J', focusMode: 'F7' });
    expect(Object.keys(map)).toEqual(Object.keys(defaults));
  });

  it('puts back a reserved key', () => {
    stored(JSON.stringify({ save: 'Mod+C', open: 'F5' }));
    expect(loadShortcuts(false)).toEqual(defaults);
  });

  it('puts back a stored key that another action holds by default', () => {
    stored(JSON.stringify({ new: 'Mod+S' }));
    expect(loadShortcuts(false)).toEqual(defaults);
  });

  it('puts back both of two stored keys that clash', () => {
    stored(JSON.stringify({ new: 'Mod+J', open: 'Mod+J', find: 'Mod+E' }));
    expect(loadShortcuts(false)).toEqual({ ...defaults, find: 'Mod+E' });
  });

  it('goes on until no clash is left', () => {
    // Putting back `new` (taken by quickOpen) gives Mod+N, which `open` holds too.
    stored(JSON.stringify({ new: 'Mod+Q', quickOpen: 'Mod+Q', open: 'Mod+N' }));
    expect(loadShortcuts(false)).toEqual(defaults);
  });

  it('keeps keys swapped between two actions', () => {
    stored(JSON.stringify({ open: 'Mod+S', save: 'Mod+O' }));
    expect(loadShortcuts(false)).toEqual({ ...defaults, open: 'Mod+S', save: 'Mod+O' });
  });

  it('writes nothing back', () => {
    const text = JSON.stringify({ save: 'Shift+A' });
    stored(text);
    loadShortcuts(false);
    expect(getSetting(shortcutsKey)).toBe(text);
  });
});

describe('saveShortcuts and shortcutTable', () => {
  beforeEach(() => resetSettingsForTests());

  it('stores the JSON text under preferences.shortcuts, in action order', () => {
    const map = { ...defaultShortcuts(false), open: 'Mod+J' };
    saveShortcuts(map);
    const text = (settingsSnapshot().preferences as Record<string, string>).shortcuts;
    expect(JSON.parse(text)).toEqual(map);
    expect(Object.keys(JSON.parse(text))[0]).toBe('new');
    expect(loadShortcuts(false)).toEqual(map);
  });

  it('finds the first action in list order for a shared key', () => {
    const table = shortcutTable({ ...defaultShortcuts(false), open: 'Mod+N' });
    expect(table.get('Mod+N')).toBe('new');
    expect(table.get('F8')).toBe('focusMode');
    expect(table.get('Mod+O')).toBeUndefined();
  });
});
