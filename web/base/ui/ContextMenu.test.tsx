// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu } from './ContextMenu';
import {
  clampMenuPosition,
  matchMenuAccelerator,
  menuSeparator,
  type ContextMenuItem,
  type MenuKeyEvent,
} from './contextMenuItems';

const key = (k: string, mods: Partial<MenuKeyEvent> = {}): MenuKeyEvent => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('matchMenuAccelerator', () => {
  it.each([
    ['Mod+z', key('z', { ctrlKey: true }), true],
    ['Mod+z', key('Z', { metaKey: true }), true],
    ['Mod+z', key('Z', { ctrlKey: true, shiftKey: true }), false],
    ['Mod+z', key('z', { ctrlKey: true, altKey: true }), false],
    ['Mod+z', key('z'), false],
    ['Mod+Shift+z', key('Z', { ctrlKey: true, shiftKey: true }), true],
    ['Mod+Shift+z', key('z', { ctrlKey: true }), false],
    ['Mod+Shift+z', key('Z', { ctrlKey: true, shiftKey: true, altKey: true }), false],
    ['r', key('r', { altKey: true }), true],
    ['r', key('r'), false],
    ['r', key('R', { altKey: true, shiftKey: true }), false],
    ['R', key('R', { altKey: true, shiftKey: true }), true],
    ['R', key('r', { altKey: true }), false],
    ['F2', key('F2'), true],
    ['Enter', key('Enter'), true],
    ['F5', key('F2'), false],
  ])('%s against %j gives %s', (accelerator, event, expected) => {
    expect(matchMenuAccelerator(event, accelerator)).toBe(expected);
  });
});

describe('clampMenuPosition', () => {
  it.each([
    ['inside the viewport', [10, 20, 100, 50, 800, 600], { left: 10, top: 20 }],
    ['near the bottom-right corner', [780, 590, 100, 50, 800, 600], { left: 696, top: 546 }],
    ['larger than the viewport', [5, 5, 900, 700, 800, 600], { left: 4, top: 4 }],
    ['at the origin', [0, 0, 10, 10, 800, 600], { left: 4, top: 4 }],
  ] as const)('%s', (_name, args, expected) => {
    const [x, y, width, height, viewportWidth, viewportHeight] = args;
    expect(clampMenuPosition(x, y, width, height, viewportWidth, viewportHeight)).toEqual(expected);
  });
});

describe('ContextMenu', () => {
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  function setup(extra: ContextMenuItem[] = []) {
    const calls: string[] = [];
    const onClose = vi.fn();
    const items: ContextMenuItem[] = [
      {
        label: 'Undo',
        accelerator: 'Mod+z',
        shortcut: 'Ctrl+Z',
        onClick: () => calls.push('undo'),
      },
      { label: 'Disabled', disabled: true, onClick: () => calls.push('disabled') },
      menuSeparator,
      { label: 'Copy', onClick: () => calls.push('copy') },
      { label: 'Delete', danger: true, onClick: () => calls.push('delete') },
      ...extra,
    ];
    const view = render(<ContextMenu x={10} y={10} items={items} onClose={onClose} />);
    return { calls, onClose, view };
  }

  const press = (k: string, mods: Partial<KeyboardEventInit> = {}) =>
    fireEvent.keyDown(document, { key: k, ...mods });

  it('renders rows, separators, shortcuts and the danger class', () => {
    setup();
    expect(document.querySelectorAll('.context-menu-row')).toHaveLength(4);
    expect(document.querySelectorAll('.context-menu-sep')).toHaveLength(1);
    expect(screen.getByText('Ctrl+Z').className).toBe('context-menu-shortcut');
    expect(screen.getByText('Delete').closest('button')?.className).toContain('danger');
  });

  it('activates the first enabled item with Enter and then closes', () => {
    const { calls, onClose } = setup();
    press('Enter');
    expect(calls).toEqual(['undo']);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('wraps ArrowDown from the last enabled item to the first and skips disabled items', () => {
    const { calls } = setup();
    press('ArrowDown'); // Copy
    expect(screen.getByText('Copy').closest('button')?.className).toContain('focused');
    press('ArrowDown'); // Delete
    press('ArrowDown'); // back to Undo
    press('Enter');
    expect(calls).toEqual(['undo']);
  });

  it('activates an item by accelerator but not by a near miss', () => {
    const { calls, onClose } = setup();
    press('Z', { ctrlKey: true, shiftKey: true });
    expect(calls).toEqual([]);
    press('z', { ctrlKey: true });
    expect(calls).toEqual(['undo']);
    expect(onClose).toHaveBeenCalled();
  });

  it('closes on Escape and on a press outside, not on a press inside', () => {
    const { onClose } = setup();
    fireEvent.pointerDown(screen.getByText('Copy'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
    press('Escape');
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('ignores clicks on disabled items and runs enabled ones', () => {
    const { calls, onClose } = setup();
    fireEvent.click(screen.getByText('Disabled'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Delete'));
    expect(calls).toEqual(['delete']);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('moves itself inside the viewport one frame after opening', async () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({
      width: 200,
      height: 300,
    } as DOMRect);
    const onClose = vi.fn();
    render(
      <ContextMenu
        x={window.innerWidth - 10}
        y={window.innerHeight - 10}
        items={[{ label: 'A' }]}
        onClose={onClose}
      />,
    );
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    const menu = document.querySelector<HTMLElement>('.context-menu')!;
    expect(menu.style.left).toBe(`${window.innerWidth - 204}px`);
    expect(menu.style.top).toBe(`${window.innerHeight - 304}px`);
  });
});
