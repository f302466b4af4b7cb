import { describe, expect, it } from 'vitest';
import { draggedSidebarWidth, releasedSidebarWidth, sidebarResetWidth } from './sidebarWidth';

describe('draggedSidebarWidth', () => {
  it.each([
    ['a small move', 248, 30, 278],
    ['far to the left stops at 48', 248, -400, 48],
    ['far to the right stops at 520', 248, 600, 520],
  ])('%s', (_name, start, travel, expected) => {
    expect(draggedSidebarWidth(start, travel)).toBe(expected);
  });
});

describe('releasedSidebarWidth', () => {
  it.each([
    ['below 140 hides and keeps the start width', 260, 139, { hide: true, width: 260 }],
    ['far below hides as well', 300, -50, { hide: true, width: 300 }],
    ['exactly 140 stays and rises to 180', 248, 140, { hide: false, width: 180 }],
    ['within range is kept', 248, 300, { hide: false, width: 300 }],
    ['beyond 520 is cut to 520', 248, 700, { hide: false, width: 520 }],
  ])('%s', (_name, start, final, expected) => {
    expect(releasedSidebarWidth(start, final)).toEqual(expected);
  });
});

it('restores 248 on double-click', () => {
  expect(sidebarResetWidth).toBe(248);
});
