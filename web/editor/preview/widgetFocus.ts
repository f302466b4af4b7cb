// The keyboard around a widget's own focusable parts. A press on a drawing
// that opens nothing for editing (a read-only document, a details summary)
// leaves the keyboard with the editor instead of with the pressed element,
// and a widget control that does take the focus (the code block's language
// picker) gives it back on Escape or on Ctrl/Cmd+Home/End, as a widget's
// source does. Without this, keys pressed after such a press went to an
// element that ignores them, and were lost.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { exitBlock } from './blockMachinery';

/** Ctrl/Cmd+Home or Ctrl/Cmd+End without other modifiers: the document's start or end; null otherwise. */
function documentEdgeOf(event: KeyboardEvent): 'start' | 'end' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return null;
  if (event.key === 'Home') return 'start';
  if (event.key === 'End') return 'end';
  return null;
}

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
 * Hands the keyboard back to the editor for a key pressed in a focusable
 * part of the widget `root`: Escape puts the caret after the block,
 * Ctrl/Cmd+Home and End at the document's start or end. True when the key
 * was one of these (its default is then prevented and it goes no further).
 */
export function handKeyBack(view: EditorView, root: HTMLElement, event: KeyboardEvent): boolean {
  const edge = documentEdgeOf(event);
  if (edge === null && event.key !== 'Escape') return false;
  event.preventDefault();
  event.stopPropagation();
  if (edge === null) {
    exitBlock(view, root, 'after');
    return true;
  }
  const caret = edge === 'start' ? 0 : view.state.doc.length;
  view.dispatch({ selection: EditorSelection.cursor(caret), scrollIntoView: true });
  view.focus();
  return true;
}

/** Lets `control`, a focusable part of the widget `root`, hand the keyboard back (see `handKeyBack`). */
export function handKeysBackFrom(view: EditorView, root: HTMLElement, control: HTMLElement): void {
  control.addEventListener('keydown', (event) => {
    handKeyBack(view, root, event);
  });
}
