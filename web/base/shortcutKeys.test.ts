// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  handleShortcutKey,
  shortcutRecorderAttribute,
  type ShortcutKeyEvent,
} from './shortcutKeys';
import { defaultShortcuts, shortcutTable } from './shortcuts';

interface Pressed {
  key: string;
  code: string;
  ctrl?: boolean;
  shift?: boolean;
  composing?: boolean;
  target?: EventTarget | null;
}

function pressed({ key, code, ctrl = true, shift = false, composing, target = null }: Pressed) {
  const event = {
    key,
    code,
    ctrlKey: ctrl,
    metaKey: false,
    altKey: false,
    shiftKey: shift,
    isComposing: composing,
    target,
    preventDefault: vi.fn(),
    stopPropagation: vi.fn(),
  } satisfies ShortcutKeyEvent;
  return event;
}

function handler(openDialogs: string[] = []) {
  const calls: string[] = [];
  return {
    calls,
    handler: {
      table: shortcutTable(defaultShortcuts(false)),
      openDialogs: () => openDialogs,
      flushEditorChanges: () => calls.push('flush'),
      openGlobalSearch: () => calls.push('globalSearch'),
      openFind: (replace: boolean) => calls.push(replace ? 'find:replace' : 'find'),
      run: (action: string) => calls.push(action),
    },
  };
}

const save = { key: 's', code: 'KeyS' };
const find = { key: 'f', code: 'KeyF' };
const replace = { key: 'h', code: 'KeyH' };
const search = { key: 'F', code: 'KeyF', shift: true };

describe('the window key handler', () => {
  it.each([
    // [what, key, open dialogs, calls, prevented, stopped]
    ['save with no dialog', save, [], ['flush', 'save'], true, false],
    ['save with the settings dialog open', save, ['settings'], [], false, false],
    ['save with a confirmation open', save, ['dialog'], [], false, false],
    ['find with no dialog', find, [], ['flush', 'find'], true, true],
    ['find with find open', find, ['find'], [], true, true],
    ['find with the settings dialog open', find, ['settings'], [], true, true],
    ['replace with no dialog', replace, [], ['flush', 'find:replace'], true, true],
    [
      'replace with find open switches it',
      replace,
      ['find'],
      ['flush', 'find:replace'],
      true,
      true,
    ],
    ['replace with find and a confirmation open', replace, ['find', 'dialog'], [], true, true],
    ['search with no dialog', search, [], ['flush', 'globalSearch'], true, true],
    ['search with search open', search, ['globalSearch'], ['flush', 'globalSearch'], true, true],
    ['search with find open', search, ['find'], [], true, true],
    ['a key of no action', { key: 'j', code: 'KeyJ' }, [], [], false, false],
    ['a plain letter', { key: 's', code: 'KeyS', ctrl: false }, [], [], false, false],
    [
      'F8 with no dialog',
      { key: 'F8', code: 'F8', ctrl: false },
      [],
      ['flush', 'focusMode'],
      true,
      false,
    ],
  ] as const)('%s', (_name, key, dialogs, calls, prevented, stopped) => {
    const { calls: seen, handler: h } = handler([...dialogs]);
    const event = pressed(key);
    handleShortcutKey(event, h);
    expect(seen).toEqual(calls);
    expect(event.preventDefault).toHaveBeenCalledTimes(prevented ? 1 : 0);
    expect(event.stopPropagation).toHaveBeenCalledTimes(stopped ? 1 : 0);
  });

  it('leaves the keys of a shortcut recorder and of a composition alone', () => {
    const recorder = document.createElement('div');
    recorder.setAttribute(shortcutRecorderAttribute, '');
    const button = document.createElement('button');
    recorder.appendChild(button);
    for (const event of [
      pressed({ ...save, target: button }),
      pressed({ ...save, composing: true }),
    ]) {
      const { calls, handler: h } = handler();
      expect(handleShortcutKey(event, h)).toBeNull();
      expect(calls).toEqual([]);
      expect(event.preventDefault).not.toHaveBeenCalled();
    }
  });

  it('follows the map it is given', () => {
    const { calls, handler: h } = handler();
    h.table = shortcutTable({ ...defaultShortcuts(false), save: 'Mod+J' });
    handleShortcutKey(pressed(save), h);
    handleShortcutKey(pressed({ key: 'j', code: 'KeyJ' }), h);
    expect(calls).toEqual(['flush', 'save']);
  });
});
