// Where a menubar submenu opens so that it stays inside the window: beside
// its row, to the right and level with the row's top by default; to the
// left when the right side has no room; shifted up as far as its bottom
// needs; never above the window's top (a submenu taller than the window
// scrolls).
import { menuViewportMargin } from '../base/ui';

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface SubmenuPlacement {
  /** Viewport pixels of the submenu's top-left corner. */
  left: number;
  top: number;
  /** Which side of the row the submenu opens on. */
  side: 'right' | 'left';
  /** A height limit when the submenu is taller than the window allows, else null. */
  maxHeight: number | null;
}

/** How far the submenu overlaps its row's side, and how far above the row's top it starts. */
export const submenuOverlap = 2;
export const submenuRaise = 5;

/**
 * The placement of a submenu of `width` × `height` beside `row` in a
 * viewport of `viewportWidth` × `viewportHeight` (all in viewport pixels),
 * keeping `menuViewportMargin` from the edges. When neither side has room
 * it takes the side with more and is pushed inside (over its row).
 */
export function placeSubmenu(
  row: Box,
  width: number,
  height: number,
  viewportWidth: number,
  viewportHeight: number,
): SubmenuPlacement {
  const margin = menuViewportMargin;
  const rightLeft = row.right - submenuOverlap;
  const leftLeft = row.left + submenuOverlap - width;
  const roomRight = viewportWidth - margin - rightLeft;
  const roomLeft = row.left + submenuOverlap - margin;
  let side: SubmenuPlacement['side'] = 'right';
  let left = rightLeft;
  if (width > roomRight) {
    if (width <= roomLeft || roomLeft > roomRight) {
      side = 'left';
      left = leftLeft;
    }
    left = Math.max(margin, Math.min(left, viewportWidth - margin - width));
  }

  const available = Math.max(0, viewportHeight - 2 * margin);
  const maxHeight = height > available ? available : null;
  const shownHeight = Math.min(height, available);
  let top = row.top - submenuRaise;
  if (top + shownHeight > viewportHeight - margin) top = viewportHeight - margin - shownHeight;
  top = Math.max(margin, top);
  return { left, top, side, maxHeight };
}
