// The sidebar resize rules: live width while dragging, the outcome of a
// release (hide below the collapse threshold, else clamp), and the width a
// double-click restores.
import {
  SIDEBAR_COLLAPSE_THRESHOLD,
  SIDEBAR_DEFAULT_WIDTH,
  SIDEBAR_MAX_WIDTH,
  SIDEBAR_MIN_WIDTH,
} from '../base/settings';

/** The narrowest width shown while dragging, so the collapse can be seen coming. */
export const SIDEBAR_DRAG_MIN_WIDTH = 48;

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** The width during a drag: start width plus the pointer's travel, within 48–520. */
export function draggedSidebarWidth(startWidth: number, travel: number): number {
  return clamp(startWidth + travel, SIDEBAR_DRAG_MIN_WIDTH, SIDEBAR_MAX_WIDTH);
}

export interface SidebarRelease {
  /** True when the sidebar is to be hidden. */
  hide: boolean;
  /** The width to report: the start width when hiding, else the final width within 180–520. */
  width: number;
}

/** What a release at the unclamped width `finalWidth` does. */
export function releasedSidebarWidth(startWidth: number, finalWidth: number): SidebarRelease {
  if (finalWidth < SIDEBAR_COLLAPSE_THRESHOLD) return { hide: true, width: startWidth };
  return { hide: false, width: clamp(finalWidth, SIDEBAR_MIN_WIDTH, SIDEBAR_MAX_WIDTH) };
}

/** The width a double-click on the handle restores. */
export const sidebarResetWidth = SIDEBAR_DEFAULT_WIDTH;
