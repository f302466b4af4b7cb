// When an edit's text reaches the rest of the page (the store, and through
// it the status bar's figures, the tab's and title's unsaved marks, the
// outline): inside the edit's own update, or right after the frame that
// shows the edit is drawn.
import type { ViewUpdate } from '@codemirror/view';

/**
 * Documents longer than this (in UTF-16 units) report every edit once per
 * frame, right after the frame is drawn, instead of inside the keystroke:
 * building the string of a multi-megabyte document would otherwise delay
 * every typed character's frame.
 */
export const deferredChangeReportLength = 256 * 1024;

/** The user events of keys typed or deleted and of text pasted (their sub-events included). */
const personEdits = ['input.type', 'input.paste', 'delete'];

/**
 * Whether `update`'s edit is reported after its frame is drawn: in a large
 * document, and for what the person types, deletes or pastes in any
 * document. A typed key's frame then holds the editor's change alone: the
 * window's chrome the report redraws (the status bar at the window's foot,
 * the tab) follows a frame later, instead of joining the key's frame, which
 * would then repaint everything between the typed line and the status bar.
 * Other edits (Enter, commands, an applied AI answer, a replaced
 * document, widgets' write-backs) report at once, so a caller reads the store right after its edit. Shortcut keys,
 * menu actions, saving and closing flush a pending report first.
 */
export function reportsAfterFrame(update: ViewUpdate): boolean {
  return (
    update.state.doc.length > deferredChangeReportLength ||
    update.transactions.some((tr) => personEdits.some((event) => tr.isUserEvent(event)))
  );
}
