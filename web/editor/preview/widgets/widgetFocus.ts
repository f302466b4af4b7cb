// The keyboard around a widget's own focusable parts. A press on a drawing
// that opens nothing for editing (a read-only document, a details summary)
// leaves the keyboard with the editor instead of with the pressed element,
// and a widget control that does take the focus (the code block's language
// picker) gives it back on Escape or on Ctrl/Cmd+Home/End, as a widget's
// source does. Without this, keys pressed after such a press went to an
// element that ignores them, and were lost.
import type { EditorView } from '@codemirror/view';
import { documentEdgeKey, exitBlock, startBlockEditing } from '../../blocks';

/**
 * A press that should leave the keyboard with the editor: no focus moves to
 * the pressed element (its default is prevented, a click still follows) and
 * the editor takes the focus with its caret where it was.
 */
export function pressKeepsEditorKeys(view: EditorView, event: MouseEvent): void {
  event.preventDefault();
  if (!view.hasFocus) view.focus();
}

/**
 * A press on a widget's drawing: opens the widget's `source` for editing with
 * the caret at its `at` end; in a read-only document, where no source opens,
 * the editor keeps the keyboard (the drawing is focusable for its action
 * strip, and would otherwise take it).
 */
export function pressOnDrawing(
  view: EditorView,
  event: MouseEvent,
  root: HTMLElement,
  source: HTMLElement,
  at: 'start' | 'end',
): void {
  if (view.state.readOnly) {
    pressKeepsEditorKeys(view, event);
    return;
  }
  event.preventDefault();
  startBlockEditing(view, root, source, at);
}

/**
 * Hands the keyboard back to the editor for a key pressed in a focusable
 * part of the widget `root`: Escape puts the caret after the block,
 * Ctrl/Cmd+Home and End at the document's start or end. True when the key
 * was one of these (its default is then prevented and it goes no further).
 */
export function handKeyBack(view: EditorView, root: HTMLElement, event: KeyboardEvent): boolean {
  if (event.key === 'Escape') {
    exitBlock(view, root, 'after');
  } else if (!documentEdgeKey(view, event)) {
    return false;
  }
  event.preventDefault();
  event.stopPropagation();
  return true;
}

/** Lets `control`, a focusable part of the widget `root`, hand the keyboard back (see `handKeyBack`). */
export function handKeysBackFrom(view: EditorView, root: HTMLElement, control: HTMLElement): void {
  control.addEventListener('keydown', (event) => {
    handKeyBack(view, root, event);
  });
}
