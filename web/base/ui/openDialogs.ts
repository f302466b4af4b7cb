// Which dialogs are open right now, for the window's shortcut keys: while
// one is open, most window shortcuts leave the keys to it. Every dialog
// counts through `useModalEscape`; the settings overlay registers itself.
import { useEffect } from 'react';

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

/** Counts the calling dialog as open while `active`. */
export function useOpenDialog(active: boolean, name: DialogName = 'dialog'): void {
  useEffect(() => (active ? registerOpenDialog(name) : undefined), [active, name]);
}
