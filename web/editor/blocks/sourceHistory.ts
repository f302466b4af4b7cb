// Undo and redo while a source area has the focus: a code block's own
// history step (the change it undoes stays inside the block, so the code
// keeps the focus and the caret lands behind what changed), the handlers
// the editor's undo and redo ask first, and drawing a focused source again
// from the document.
import { redo, undo } from '@codemirror/commands';
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { liveBlockRange } from '../core';
import { enterCodeWhenDrawn } from './codeReentry';
import { sourceText } from './sourceArea';
import type { SourceWriteBack } from './sourceWriteBack';

/** Undo handlers of focused code elements; the editor's undo and redo ask here first. */
const undoHandlers = new WeakMap<Element, (redo: boolean) => boolean>();

/** Code elements' redraws from the document, for after a text set from outside. */
const documentRedraws = new WeakMap<Element, () => void>();

/** The element of `view` that has the focus, or null (the focus is elsewhere). */
function focusedIn(view: EditorView): Element | null {
  const active = document.activeElement;
  return active && view.contentDOM.contains(active) ? active : null;
}

/**
 * Draws the focused code element of `view` again from its block in the
 * document, unless it still holds typing back. The editor calls it after it
 * set a text from outside: the element being typed in is otherwise kept as
 * typed, and would show (and on the next key write back) the block's old
 * text. Its held typing was written before a replacement of its block (see
 * `flushSourceWriteBacksWithin`); what still waits belongs to a block the
 * replacement left alone.
 */
export function redrawFocusedSource(view: EditorView): void {
  const active = focusedIn(view);
  if (active) documentRedraws.get(active)?.();
}

/**
 * Runs the undo (or redo) handler of the focused element of `view`; false
 * when it has none (or the focus is in another editor of the page).
 */
export function runFocusedUndoHandler(view: EditorView, isRedo: boolean): boolean {
  const active = focusedIn(view);
  const handler = active ? undoHandlers.get(active) : undefined;
  return handler ? handler(isRedo) : false;
}

/**
 * Lets `redrawFocusedSource` draw `source` again with `redraw`, unless a
 * write-back of it still waits (its text is newer than the document's) or
 * its widget is gone.
 */
export function registerDocumentRedraw(
  source: HTMLElement,
  root: HTMLElement,
  writeBack: SourceWriteBack,
  redraw: () => void,
): void {
  documentRedraws.set(source, () => {
    if (!writeBack.isWaiting() && root.isConnected) redraw();
  });
}

/** The caret's place in `after` right behind what changed from `before` (an undo's or redo's). */
function caretAfterChange(before: string, after: string): number {
  let prefix = 0;
  while (prefix < before.length && prefix < after.length && before[prefix] === after[prefix])
    prefix++;
  let suffix = 0;
  while (
    suffix < before.length - prefix &&
    suffix < after.length - prefix &&
    before[before.length - 1 - suffix] === after[after.length - 1 - suffix]
  )
    suffix++;
  return after.length - suffix;
}

/**
 * The history step of a code block's source, after writing back what waits:
 * an undo (or redo) whose change lies inside the block leaves the caret
 * before the block, draws the source again from the document, keeps the
 * scroll, and gives the code the focus back behind what changed; one that
 * reaches outside the block is the editor's, which takes the focus. False
 * when there was nothing to undo.
 */
export function codeHistoryStep(
  view: EditorView,
  root: HTMLElement,
  source: HTMLElement,
  writeBack: SourceWriteBack,
  redrawFromDocument: (() => void) | undefined,
): (isRedo: boolean) => boolean {
  return (isRedo) => {
    writeBack.writeNow();
    const range = liveBlockRange(view, root);
    const before = sourceText(source);
    const scroll = view.scrollDOM.scrollTop;
    let inside = true;
    let blockEnd = 0;
    const run = isRedo ? redo : undo;
    const ran = run({
      state: view.state,
      dispatch: (tr) => {
        if (range) {
          tr.changes.iterChangedRanges((fromA, toA) => {
            if (fromA < range.from || toA > range.to) inside = false;
          });
        } else inside = false;
        if (inside && range) {
          blockEnd = tr.changes.mapPos(range.to, 1);
          view.dispatch(tr);
          view.dispatch({ selection: EditorSelection.cursor(tr.changes.mapPos(range.from, -1)) });
          if (root.isConnected) redrawFromDocument?.();
          view.scrollDOM.scrollTop = scroll;
        } else {
          view.dispatch(tr);
          view.focus();
        }
      },
    });
    if (ran && inside && range) {
      const start = view.state.selection.main.from;
      enterCodeWhenDrawn(view, start, blockEnd, (after) => caretAfterChange(before, after));
    }
    return ran;
  };
}

/** Makes `step` the handler the editor's undo and redo run while `source` has the focus. */
export function registerUndoHandler(source: HTMLElement, step: (isRedo: boolean) => boolean): void {
  undoHandlers.set(source, step);
}
