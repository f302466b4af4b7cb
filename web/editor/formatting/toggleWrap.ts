// Inline formatting: markers set around the selection, or taken away again
// when the selection (or the text right around it) already carries them.
import { EditorSelection, type EditorState, type TransactionSpec } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

/**
 * The edit that toggles `before`/`after` around the main selection:
 * 1. a selection that starts with `before` and ends with `after` (and is
 *    long enough for both) is replaced by its inside, which stays selected;
 * 2. else markers right outside the selection are removed;
 * 3. else the markers are added and the old text stays selected between
 *    them (an empty selection leaves the cursor between the markers).
 */
export function wrapChange(state: EditorState, before: string, after: string): TransactionSpec {
  const { from, to } = state.selection.main;
  const text = state.sliceDoc(from, to);
  if (
    text.length >= before.length + after.length &&
    text.startsWith(before) &&
    text.endsWith(after)
  ) {
    const inside = text.slice(before.length, text.length - after.length);
    return {
      changes: { from, to, insert: inside },
      selection: EditorSelection.range(from, from + inside.length),
    };
  }
  const outsideFrom = from - before.length;
  const outsideTo = to + after.length;
  if (
    outsideFrom >= 0 &&
    outsideTo <= state.doc.length &&
    state.sliceDoc(outsideFrom, from) === before &&
    state.sliceDoc(to, outsideTo) === after
  ) {
    return {
      changes: [
        { from: outsideFrom, to: from },
        { from: to, to: outsideTo },
      ],
      selection: EditorSelection.range(outsideFrom, outsideFrom + text.length),
    };
  }
  return {
    changes: [
      { from, insert: before },
      { from: to, insert: after },
    ],
    selection: EditorSelection.range(from + before.length, to + before.length),
  };
}

/** Toggles inline markers around the selection as one undoable edit (see `wrapChange`). */
export function toggleWrap(view: EditorView, before: string, after: string): void {
  view.dispatch(wrapChange(view.state, before, after), {
    userEvent: 'input.format',
    scrollIntoView: true,
  });
}
