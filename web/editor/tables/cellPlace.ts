// The table cell a person is typing in, as a place that outlives the
// editor's elements: the table's start in the text, the cell's row and
// column, and the caret's offset in the cell's text. A document reloaded
// from disk is shown by a new editor; noted in the view state, the place
// puts the person back in the same cell instead of at the document's start
// (where the next Tab inserted spaces).
import type { EditorView } from '@codemirror/view';
import { liveBlockRange, type TableCellPlace, widgetStartingAt } from '../core';
import { cellText } from './cellDisplay';
import { cellAt, cellOf, cellPosition, focusCell, placeCaretAt } from './cellFocus';

/** The place of the table cell of `view` that has the focus, or null when none has. */
export function focusedCellPlace(view: EditorView): TableCellPlace | null {
  const cell = cellOf(document.activeElement);
  if (!cell || !view.contentDOM.contains(cell)) return null;
  const root = cell.closest<HTMLElement>('.md-table-widget');
  const range = root ? liveBlockRange(view, root) : null;
  if (!range) return null;
  const { row, col } = cellPosition(cell);
  const selection = document.getSelection();
  const offset =
    selection && selection.rangeCount > 0 && cell.contains(selection.focusNode)
      ? cellText(cell, { node: selection.focusNode!, offset: selection.focusOffset }).length
      : cellText(cell).length;
  return { table: range.from, row, col, offset };
}

/** How many frames a remembered cell waits for its table to be drawn. */
const placeFrames = 10;

/**
 * Focuses the cell at `place` once its table is drawn (within a few frames),
 * the caret at the remembered offset (clamped to the cell's text). Nothing
 * when no table starts there by then, or when the person has moved the
 * focus elsewhere meanwhile: the caret then stays where the view state put it.
 */
export function focusCellPlace(view: EditorView, place: TableCellPlace): void {
  let frames = 0;
  const look = () => {
    if (!view.dom.isConnected) return;
    const active = document.activeElement;
    if (active && active !== document.body && active !== view.contentDOM) return;
    const root = widgetStartingAt(view, place.table);
    const cell = root?.classList.contains('md-table-widget')
      ? cellAt(root, { row: place.row, col: place.col })
      : null;
    if (cell) {
      if (focusCell(cell, 'start')) placeCaretAt(cell, place.offset);
    } else if (++frames < placeFrames) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}
