// Closes a dialog on Escape while it is mounted, or on a press on its backdrop.
import { useLayoutEffect, useRef, type MouseEvent } from 'react';
import { useFocusReturn, useOpenDialog, type DialogName } from './openDialogs';

/**
 * The backdrop's mouse-down handler: calls `onClose` for a press on the
 * backdrop itself, not inside the box. A press rather than a click, so a drag
 * that starts in a field and ends outside the box does not close the dialog.
 */
export function closeOnBackdropPress(onClose: () => void): (event: MouseEvent) => void {
  return (event) => {
    if (event.target === event.currentTarget) onClose();
  };
}

export interface ModalEscapeOptions {
  /**
   * Whether the dialog counts as open for the window's shortcut keys
   * (default true). A dialog that lets them work while it shows, such as the
   * AI writing dialog, passes false.
   */
  countsAsOpen?: boolean;
  /** What the shortcut keys know the dialog as ("find", "globalSearch"); default "dialog". */
  name?: DialogName;
}

/**
 * While `active`, listens for Escape on the window; Escape prevents its
 * default action and calls the latest `onClose`. Meanwhile the dialog counts
 * as open (see openDialogs.ts) unless `countsAsOpen` is false; when it closes
 * the focus returns to where it was when it opened (`useFocusReturn`).
 */
export function useModalEscape(
  active: boolean,
  onClose: () => void,
  options: ModalEscapeOptions = {},
): void {
  const latest = useRef(onClose);
  latest.current = onClose;
  useOpenDialog(active && options.countsAsOpen !== false, options.name);
  useFocusReturn(active);
  // Listening from the commit, as the dialog counts as open from then.
  useLayoutEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}
