import { describe, expect, it, vi } from 'vitest';
import { tabContextMenuItems, tabKeyTarget, tabLabel } from './tabBarRules';

describe('tabKeyTarget', () => {
  it.each([
    ['ArrowRight steps right', 'ArrowRight', 1, 3, 2],
    ['ArrowRight on the last wraps to the first', 'ArrowRight', 2, 3, 0],
    ['ArrowLeft steps left', 'ArrowLeft', 2, 3, 1],
    ['ArrowLeft on the first wraps to the last', 'ArrowLeft', 0, 3, 2],
    ['Home goes to the first', 'Home', 2, 3, 0],
    ['End goes to the last', 'End', 0, 3, 2],
    ['another key does nothing', 'Enter', 0, 3, null],
    ['no tabs: nothing', 'ArrowRight', 0, 0, null],
  ])('%s', (_name, key, index, count, expected) => {
    expect(tabKeyTarget(key, index, count)).toBe(expected);
  });
});

describe('tabLabel', () => {
  it('is the file name, or the untitled name', () => {
    expect(tabLabel({ path: '/a/b/c.md' }, 'en')).toBe('c.md');
    expect(tabLabel({ path: null }, 'en')).toBe('Untitled');
  });
});

describe('tabContextMenuItems', () => {
  const tabs = [
    { id: 'a', path: '/d/a.md' },
    { id: 'b', path: null },
    { id: 'c', path: '/d/c.md' },
  ];
  const handlers = () => ({ onClose: vi.fn(), onCloseMany: vi.fn(), onCopyPath: vi.fn() });
  const state = (items: ReturnType<typeof tabContextMenuItems>) =>
    items.map((item) => (item.separator ? '|' : `${item.label}${item.disabled ? ' (off)' : ''}`));

  it.each([
    [
      'the only tab',
      [tabs[0]],
      'a',
      [
        'Copy Absolute Path',
        '|',
        'Close',
        'Close Others (off)',
        'Close Tabs to the Left (off)',
        'Close Tabs to the Right (off)',
        '|',
        'Close All',
      ],
    ],
    [
      'the first of three',
      tabs,
      'a',
      [
        'Copy Absolute Path',
        '|',
        'Close',
        'Close Others',
        'Close Tabs to the Left (off)',
        'Close Tabs to the Right',
        '|',
        'Close All',
      ],
    ],
    [
      'an untitled last tab',
      [tabs[0], tabs[2], tabs[1]],
      'b',
      [
        'Copy Absolute Path (off)',
        '|',
        'Close',
        'Close Others',
        'Close Tabs to the Left',
        'Close Tabs to the Right (off)',
        '|',
        'Close All',
      ],
    ],
  ])('enables the entries for %s', (_name, list, id, expected) => {
    expect(state(tabContextMenuItems(list, id, 'en', handlers()))).toEqual(expected);
  });

  it('passes the ids in tab order and the path to copy', () => {
    const h = handlers();
    const items = tabContextMenuItems(tabs, 'b', 'en', h);
    const click = (label: string) => items.find((item) => item.label === label)?.onClick?.();
    click('Close Others');
    click('Close Tabs to the Left');
    click('Close Tabs to the Right');
    click('Close All');
    click('Close');
    expect(h.onCloseMany.mock.calls).toEqual([[['a', 'c']], [['a']], [['c']], [['a', 'b', 'c']]]);
    expect(h.onClose).toHaveBeenCalledWith('b');
    tabContextMenuItems(tabs, 'c', 'en', h)[0].onClick?.();
    expect(h.onCopyPath).toHaveBeenCalledWith('/d/c.md');
  });

  it('has no items for a tab that is gone', () => {
    expect(tabContextMenuItems(tabs, 'zz', 'en', handlers())).toEqual([]);
  });
});
