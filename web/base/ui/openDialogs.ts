// Which dialogs are open right now, for the window's shortcut keys: while
// one is open, most window shortcuts leave the keys to it. Every dialog
// counts through `useModalEscape`; the settings overlay registers itself.
// A dialog that closes also hands the focus back to where it was when it
// opened, since its own focused field leaves the page with it.
import { useEffect, useLayoutEffect, useRef } from 'react';

/** Names with a meaning to the key handler; any other dialog is just "a dialog". */
export type DialogName = 'find' | 'globalSearch' | 'settings' | (string & {});

const open: DialogName[] = [];

/** Counts a dialog as open until the returned function is called (once). */
export function registerOpenDialog(name: DialogName = 'dialog'): () => void {
  open.push(name);
  let done = false;
  return () => {
    if (done) return;
    done = true;
    const index = open.lastIndexOf(name);
    if (index >= 0) open.splice(index, 1);
  };
}

/** The names of the dialogs open now (a dialog without a name is "dialog"). */
export function openDialogNames(): readonly DialogName[] {
  return open;
}

/**
 * Focuses `element` again when the focus has fallen to the page's body (or
 * nowhere). Nothing happens when something else took the focus meanwhile
 * (the dialog's action focused the editor, a next dialog its field), nor
 * when the element left the page or is no longer shown (the tab it belongs
 * to was switched away, so keys must not reach it unseen).
 */
function returnFocus(element: Element | null): void {
  const focused = document.activeElement;
  if (focused && focused !== document.body) return;
  if (!(element instanceof HTMLElement) || element === document.body) return;
  if (!element.isConnected || element.getClientRects().length === 0) return;
  element.focus({ preventScroll: true });
}

/**
 * Counts the calling dialog as open while `active`, from the commit that
 * puts it in the page: a passive effect would run a task later, after the
 * dialog is drawn, and a key pressed on the drawn dialog meanwhile (Ctrl+S
 * on a settings dialog that just loaded) would still run its shortcut.
 */
export function useOpenDialog(active: boolean, name: DialogName = 'dialog'): void {
  useLayoutEffect(() => (active ? registerOpenDialog(name) : undefined), [active, name]);
}

/**
 * While `active`, remembers the element that held the focus when the dialog
 * became active, and when it stops being active (closes or unmounts) gives
 * the focus back to it (see `returnFocus`): without this, keys typed after
 * closing find, quick open or the settings reach nothing until the user
 * clicks into the text.
 */
export function useFocusReturn(active: boolean): void {
  // Read while rendering the dialog, before its fields take the focus
  // (a field with autoFocus is focused before any effect runs).
  const focusBefore = useRef<Element | null>(null);
  const wasActive = useRef(false);
  if (active && !wasActive.current) focusBefore.current = document.activeElement;
  wasActive.current = active;
  useEffect(() => {
    if (!active) return undefined;
    return () => returnFocus(focusBefore.current);
  }, [active]);
}
