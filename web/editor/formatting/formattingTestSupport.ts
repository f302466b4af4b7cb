// Test-only: documents written with their selection inside them, "«" and
// "»" around a selected range and "|" for a cursor.
import { EditorSelection, EditorState, type TransactionSpec } from '@codemirror/state';

/** A state of `marked` text with its selection read from the markers. */
export function markedState(marked: string): EditorState {
  const cursor = marked.indexOf('|');
  if (cursor !== -1) {
    return EditorState.create({
      doc: marked.slice(0, cursor) + marked.slice(cursor + 1),
      selection: EditorSelection.cursor(cursor),
    });
  }
  const from = marked.indexOf('«');
  const to = marked.indexOf('»') - 1;
  return EditorState.create({
    doc: marked.replace('«', '').replace('»', ''),
    selection: EditorSelection.range(from, to),
  });
}

/** The text with its main selection marked as in `markedState`. */
export function markedText(state: EditorState): string {
  const { from, to, empty } = state.selection.main;
  const text = state.doc.toString();
  if (empty) return `${text.slice(0, from)}|${text.slice(from)}`;
  return `${text.slice(0, from)}«${text.slice(from, to)}»${text.slice(to)}`;
}

/** The marked text after applying `change` (unchanged text for null). */
export function applied(state: EditorState, change: TransactionSpec | null): string {
  return markedText(change ? state.update(change).state : state);
}
