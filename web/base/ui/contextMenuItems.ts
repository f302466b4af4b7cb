// Context-menu items and the pure rules of the shared context menu: which
// key event activates an item, which items the keyboard can reach, and how
// the menu is kept inside the viewport.

export interface ContextMenuItem {
  label: string;
  onClick?: () => void;
  disabled?: boolean;
  /** Drawn as a destructive entry. */
  danger?: boolean;
  separator?: boolean;
  /** Text shown at the right of the row. */
  shortcut?: string;
  /** Key description that activates the item while the menu is open ("Mod+z", "F2", "r"). */
  accelerator?: string;
}

/** A separator row (its label is empty). */
export const menuSeparator: ContextMenuItem = Object.freeze({ label: '', separator: true });

/** The key-event fields the accelerator rules read. */
export type MenuKeyEvent = Pick<
  KeyboardEvent,
  'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'
>;

const modLetter = /^Mod\+([A-Za-z])$/;
const modShiftLetter = /^Mod\+Shift\+([A-Za-z])$/;

function sameLetter(event: MenuKeyEvent, letter: string): boolean {
  return event.key.toLowerCase() === letter.toLowerCase();
}

/**
 * Whether a key event activates an accelerator: "Mod+x" wants Control or
 * Command without Shift or Alt, "Mod+Shift+x" Control or Command with Shift
 * and without Alt (letters in either case); a lower-case letter alone wants
 * Alt without Shift, an upper-case letter alone Alt with Shift; any other
 * text ("Enter", "F2") matches the event's key exactly.
 */
export function matchMenuAccelerator(event: MenuKeyEvent, accelerator: string): boolean {
  const mod = event.ctrlKey || event.metaKey;
  let match = modLetter.exec(accelerator);
  if (match) return mod && !event.shiftKey && !event.altKey && sameLetter(event, match[1]);
  match = modShiftLetter.exec(accelerator);
  if (match) return mod && event.shiftKey && !event.altKey && sameLetter(event, match[1]);
  if (/^[a-z]$/.test(accelerator)) {
    return event.altKey && !event.shiftKey && sameLetter(event, accelerator);
  }
  if (/^[A-Z]$/.test(accelerator)) {
    return event.altKey && event.shiftKey && sameLetter(event, accelerator);
  }
  return event.key === accelerator;
}

/** Items the keyboard can focus and activate: not separators, not disabled. */
export function isEnabledItem(item: ContextMenuItem): boolean {
  return !item.separator && !item.disabled;
}

/** Indexes (into `items`) of the enabled items, in order. */
export function enabledItemIndexes(items: readonly ContextMenuItem[]): number[] {
  const indexes: number[] = [];
  items.forEach((item, index) => {
    if (isEnabledItem(item)) indexes.push(index);
  });
  return indexes;
}

/** The first enabled item whose accelerator matches the event, if any. */
export function findAcceleratedItem(
  items: readonly ContextMenuItem[],
  event: MenuKeyEvent,
): ContextMenuItem | undefined {
  return items.find(
    (item) =>
      isEnabledItem(item) &&
      item.accelerator !== undefined &&
      matchMenuAccelerator(event, item.accelerator),
  );
}

/** Margin kept between a moved menu and the viewport's edges. */
export const menuViewportMargin = 4;

/**
 * Where the menu goes so that it stays in the viewport: a menu that would
 * cross the right or bottom edge is moved back inside with a 4 px margin,
 * and neither coordinate goes below 4.
 */
export function clampMenuPosition(
  x: number,
  y: number,
  menuWidth: number,
  menuHeight: number,
  viewportWidth: number,
  viewportHeight: number,
): { left: number; top: number } {
  let left = x;
  let top = y;
  if (left + menuWidth > viewportWidth) left = viewportWidth - menuWidth - menuViewportMargin;
  if (top + menuHeight > viewportHeight) top = viewportHeight - menuHeight - menuViewportMargin;
  return { left: Math.max(menuViewportMargin, left), top: Math.max(menuViewportMargin, top) };
}
