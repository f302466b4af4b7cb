// The editor's table actions (menus, the Edit Table submenu, the editor
// handle) on the table whose cell has the focus, else on the table whose
// Markdown holds the caret.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { openTablePicker } from '../host';
import { runActionOnFocusedCell } from './cellEvents';
import { deleteTable } from './deleteTable';
import { insertTable } from './insertTable';
import { applyTableAction } from './tableActions';
import { tableAt, tableCellAtCaret } from './tableAtCaret';
import { parseTable, serializeTable } from './tableData';
import { tableOperation } from './tableSync';

/** Editor action names and the table operation each runs. */
export const tableActionNames: Readonly<Record<string, string>> = {
  tableRowBelow: 'row-below',
  tableRowAbove: 'row-above',
  tableRowDelete: 'row-delete',
  tableColLeft: 'col-left',
  tableColRight: 'col-right',
  tableColDelete: 'col-delete',
  tableAlignLeft: 'align-left',
  tableAlignCenter: 'align-center',
  tableAlignRight: 'align-right',
  tableDelete: 'delete',
};

/**
 * Runs a table operation ("row-below", …, "delete") on the table whose cell
 * has the focus (that cell's row and column), else on the table at the
 * caret. False when there is no table there (or the caret is on its
 * delimiter row) or the operation changes nothing; for "delete", true once
 * the (asynchronous) confirmation has been asked.
 */
export function runTableAction(view: EditorView, action: string): boolean {
  const { state } = view;
  if (state.readOnly) return false;
  if (runActionOnFocusedCell(view, action)) return true;
  const caret = state.selection.main.head;
  const at = tableCellAtCaret(state, caret);
  if (!at) return false;
  if (action === 'delete') {
    const start = at.range.from;
    void deleteTable(view, () => {
      const range = tableAt(view.state, Math.min(start, view.state.doc.length));
      return range && range.from === start ? range : null;
    });
    return true;
  }
  const result = applyTableAction(parseTable(at.range, state.doc), at.row, at.col, action);
  if (!result) return false;
  const { header, rows, aligns } = result.data;
  const markdown = serializeTable(header, rows, aligns);
  const same = state.sliceDoc(at.range.from, at.range.to) === markdown;
  view.dispatch({
    changes: same ? undefined : { from: at.range.from, to: at.range.to, insert: markdown },
    selection: EditorSelection.cursor(at.range.from),
    ...tableOperation,
    scrollIntoView: true,
  });
  view.focus();
  return true;
}

/**
 * The editor's "table…" actions by name: "table" opens the table-size
 * picker (a 2 × 2 table without one), the others run their operation.
 * False for unknown names and when nothing was done.
 */
export function runNamedTableAction(view: EditorView, name: string): boolean {
  if (name === 'table') {
    if (view.state.readOnly) return false;
    if (!openTablePicker()) insertTable(view, 2, 2);
    return true;
  }
  const action = tableActionNames[name];
  return action ? runTableAction(view, action) : false;
}
