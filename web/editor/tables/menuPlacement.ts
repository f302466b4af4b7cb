// Which way a table toolbar's rows-and-columns menu opens so that all of it
// can be reached: below its toggle by default; above it when the editor's
// visible area has no room below and more room above; where neither side
// has room for the whole menu, on the side with more room, cut to that
// room (the menu then scrolls).
import { menuViewportMargin } from '../../base/ui';

export interface VerticalSpan {
  top: number;
  bottom: number;
}

export interface TableMenuPlacement {
  /** Whether the menu hangs below its toggle or stands above it. */
  direction: 'down' | 'up';
  /** A height limit when the menu is taller than the room on its side, else null. */
  maxHeight: number | null;
}

/** The gap between the toggle and the menu, in pixels, either way (the menu's offsets in tables.css). */
export const tableMenuGap = 2;

/**
 * The placement of a menu `height` pixels tall for a toggle spanning
 * `toggle` (viewport pixels) inside the visible `area` (the part of the
 * editor the window shows). Below wins ties; a side's room never counts
 * as less than nothing.
 */
export function placeTableMenu(
  toggle: VerticalSpan,
  height: number,
  area: VerticalSpan,
): TableMenuPlacement {
  // The room every menu keeps free from the edge of what it opens in.
  const margin = menuViewportMargin;
  const roomBelow = Math.max(0, area.bottom - margin - (toggle.bottom + tableMenuGap));
  const roomAbove = Math.max(0, toggle.top - tableMenuGap - (area.top + margin));
  if (height <= roomBelow) return { direction: 'down', maxHeight: null };
  if (height <= roomAbove) return { direction: 'up', maxHeight: null };
  return roomAbove > roomBelow
    ? { direction: 'up', maxHeight: roomAbove }
    : { direction: 'down', maxHeight: roomBelow };
}
