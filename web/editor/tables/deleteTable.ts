// Deleting a whole table, after the confirmation the preferences ask for.
// The confirmation is asynchronous, so the table's range is looked up again
// after the answer; a table gone meanwhile is left alone.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { getLocale, translate } from '../../base/messages';
import { getConfirmDelete } from '../../base/settings';
import { confirmAction } from '../host';
import type { TableRange } from './tableAtCaret';

/**
 * Asks (when the confirm-delete preference is on), then deletes the range
 * `currentRange` answers and one line feed right after it; caret where the
 * table started, focus in the view. True when deleted.
 */
export async function deleteTable(
  view: EditorView,
  currentRange: () => TableRange | null,
): Promise<boolean> {
  if (getConfirmDelete()) {
    let agreed = false;
    try {
      agreed = await confirmAction(translate(getLocale(), 'confirm.deleteTable'));
    } catch {
      agreed = false;
    }
    if (!agreed) return false;
  }
  const range = view.dom.isConnected ? currentRange() : null;
  if (!range || view.state.readOnly) return false;
  const to = view.state.sliceDoc(range.to, range.to + 1) === '\n' ? range.to + 1 : range.to;
  view.dispatch({
    changes: { from: range.from, to },
    selection: EditorSelection.cursor(range.from),
    userEvent: 'delete.table',
    scrollIntoView: true,
  });
  view.focus();
  return true;
}
