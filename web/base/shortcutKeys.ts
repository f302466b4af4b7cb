// The window's shortcut keys: which action a key event runs, and the rules
// for open dialogs. Find, replace and search in files take their keys from
// any dialog but their own (so a dialog never sees them); every other
// action runs only while no dialog is open and otherwise leaves the key to
// the dialog.
import type { DialogName } from './ui';
import { eventToAccelerator, type KeyEventLike, type ShortcutAction } from './shortcuts';

/** The actions the key handler runs itself, apart from find, replace and search. */
export type WindowAction = Exclude<ShortcutAction, 'find' | 'findReplace' | 'globalSearch'>;

export interface ShortcutKeyEvent extends KeyEventLike {
  target: EventTarget | null;
  preventDefault(): void;
  stopPropagation(): void;
}

export interface ShortcutKeyHandler {
  /** Accelerator → action, rebuilt only when the map changes (`shortcutTable`). */
  table: ReadonlyMap<string, ShortcutAction>;
  openDialogs(): readonly DialogName[];
  /** Reports edits that large documents still hold back, so the action reads them. */
  flushEditorChanges(): void;
  openGlobalSearch(): void;
  /**
   * Opens find seeded with the selection, with replace or without; with the
   * find dialog open, `replace` switches it to replace mode.
   */
  openFind(replace: boolean): void;
  run(action: WindowAction): void;
}

/** Elements inside which keys belong to the shortcut recorder, not to the window. */
export const shortcutRecorderAttribute = 'data-shortcut-recorder';

function insideRecorder(target: EventTarget | null): boolean {
  const element = target as { closest?: (selector: string) => Element | null } | null;
  return typeof element?.closest === 'function'
    ? element.closest(`[${shortcutRecorderAttribute}]`) !== null
    : false;
}

/**
 * Handles one key event; answers the action it ran, or null when the key is
 * not the window's (no match, a recorder's key, a composition key, or an
 * action held back by an open dialog).
 */
export function handleShortcutKey(
  event: ShortcutKeyEvent,
  handler: ShortcutKeyHandler,
): ShortcutAction | null {
  const accelerator = eventToAccelerator(event);
  if (accelerator === null) return null;
  const action = handler.table.get(accelerator);
  if (action === undefined || insideRecorder(event.target)) return null;
  const dialogs = handler.openDialogs();
  const onlyOpen = (name: DialogName) => dialogs.every((dialog) => dialog === name);

  if (action === 'globalSearch' || action === 'findReplace' || action === 'find') {
    event.preventDefault();
    event.stopPropagation();
    if (action === 'globalSearch') {
      if (!onlyOpen('globalSearch')) return null;
      handler.flushEditorChanges();
      handler.openGlobalSearch();
      return action;
    }
    if (!onlyOpen('find')) return null;
    if (action === 'find' && dialogs.length > 0) return null;
    handler.flushEditorChanges();
    handler.openFind(action === 'findReplace');
    return action;
  }

  if (dialogs.length > 0) return null;
  event.preventDefault();
  handler.flushEditorChanges();
  handler.run(action);
  return action;
}
