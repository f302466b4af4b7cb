// Enter on an empty list item that ends a top-level list. The Markdown
// library's Enter removes the item's marker and leaves the caret on that
// line, right under the list's last item; text typed there is read as a
// lazy continuation of that item (every renderer joins it into the item's
// paragraph), and a list typed there is glued to the list above. Leaving a
// list therefore leaves a blank line before what comes next.
import { insertNewlineContinueMarkup } from '@codemirror/lang-markdown';
import { ChangeSet, EditorSelection, type EditorState, type Transaction } from '@codemirror/state';
import type { Command } from '@codemirror/view';

/** A top-level list item holding nothing but its marker (and a task box). */
const emptyTopLevelItem = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]+\[[ xX]\])?[ \t]*$/;

/**
 * Enter with the library's list continuation, plus a blank line when the
 * key left a top-level list from its empty last item. Any other case is the
 * library's own answer (false when it does not handle the key).
 */
export const insertNewlineLeavingList: Command = (view) => {
  const { state } = view;
  let result: Transaction | null = null;
  const handled = insertNewlineContinueMarkup({
    state,
    dispatch: (tr) => {
      result = tr;
    },
  });
  if (!handled || !result) return false;
  view.dispatch(withBlankLineAfterList(state, result) ?? result);
  return true;
};

/** `tr` with a line feed added before the caret's line when it left a list; null otherwise. */
function withBlankLineAfterList(state: EditorState, tr: Transaction): Transaction | null {
  const { main } = state.selection;
  if (state.selection.ranges.length > 1 || !main.empty) return null;
  const before = state.doc.lineAt(main.head);
  if (main.head !== before.to || before.number === 1 || !emptyTopLevelItem.test(before.text))
    return null;
  const after = tr.state.doc.lineAt(tr.state.selection.main.head);
  if (after.text !== '' || after.number !== before.number) return null;
  const above = tr.state.doc.line(after.number - 1);
  if (above.text.trim() === '') return null;
  const blank = ChangeSet.of({ from: after.from, insert: state.lineBreak }, tr.state.doc.length);
  return state.update({
    changes: tr.changes.compose(blank),
    selection: EditorSelection.cursor(after.from + state.lineBreak.length),
    scrollIntoView: true,
    userEvent: 'input',
  });
}
