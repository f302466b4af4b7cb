// Finding the cells of a table widget by row and column, moving the focus
// into one with the caret at its start or end, and the focus a widget
// should take once it has been drawn again (remembered per view by the
// table's start).
import type { EditorView } from '@codemirror/view';
import type { TableCellRef } from './tableActions';

/** The cells of a widget, row by row, the header row first. */
export function cellRows(root: HTMLElement): HTMLElement[][] {
  const rows: HTMLElement[][] = [];
  const head = Array.from(root.querySelectorAll<HTMLElement>('thead th'));
  if (head.length > 0) rows.push(head);
  else rows.push([]);
  for (const row of Array.from(root.querySelectorAll<HTMLElement>('tbody tr'))) {
    rows.push(Array.from(row.querySelectorAll<HTMLElement>('td')));
  }
  return rows;
}

/** Row (header 0, body rows from 1) and column of a cell. */
export function cellPosition(cell: HTMLElement): TableCellRef {
  const col = Number(cell.dataset.col ?? '0') || 0;
  if (cell.tagName === 'TH') return { row: 0, col };
  const row = cell.parentElement;
  const body = row?.parentElement;
  if (!row || !body) return { row: 0, col };
  return { row: Array.prototype.indexOf.call(body.children, row) + 1, col };
}

/** The table cell holding `node`, if it lies in a widget. */
export function cellOf(node: EventTarget | Node | null): HTMLElement | null {
  const element = node instanceof Element ? node : node instanceof Node ? node.parentElement : null;
  const cell = element?.closest<HTMLElement>('td, th');
  return cell && cell.closest('.md-table-widget') ? cell : null;
}

/** The cell at (row, col), clamped to the table; null for a table without cells. */
export function cellAt(root: HTMLElement, ref: TableCellRef): HTMLElement | null {
  const rows = cellRows(root).filter((row) => row.length > 0);
  if (rows.length === 0) return null;
  const hasHeader = root.querySelector('thead th') !== null;
  const index = Math.max(0, Math.min(hasHeader ? ref.row : ref.row - 1, rows.length - 1));
  const row = rows[index];
  return row[Math.max(0, Math.min(ref.col, row.length - 1))] ?? null;
}

/** Every cell in document order. */
export function allCells(root: HTMLElement): HTMLElement[] {
  return cellRows(root).flat();
}

/** Puts the caret at the start or end of a cell's text (before the caret helper line break). */
export function placeCaret(cell: HTMLElement, at: 'start' | 'end'): void {
  const selection = cell.ownerDocument.getSelection();
  if (!selection) return;
  const range = cell.ownerDocument.createRange();
  if (at === 'start') range.setStart(cell, 0);
  else {
    const helper = cell.querySelector(':scope > br[data-table-caret]');
    if (helper) range.setStartBefore(helper);
    else range.setStart(cell, cell.childNodes.length);
  }
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}

/** Puts the caret at `offset` of a cell's editing text, counting each line break as one. */
export function placeCaretAt(cell: HTMLElement, offset: number): void {
  const selection = cell.ownerDocument.getSelection();
  if (!selection) return;
  let remaining = Math.max(0, offset);
  const range = cell.ownerDocument.createRange();
  for (const child of Array.from(cell.childNodes)) {
    if (child.nodeType === Node.TEXT_NODE) {
      const length = (child as Text).length;
      if (remaining <= length) {
        range.setStart(child, remaining);
        range.collapse(true);
        selection.removeAllRanges();
        selection.addRange(range);
        return;
      }
      remaining -= length;
    } else if (child instanceof HTMLElement && child.tagName === 'BR') {
      if (child.hasAttribute('data-table-caret')) break;
      if (remaining === 0) {
        range.setStartBefore(child);
        range.collapse(true);
        selection.removeAllRanges();
        selection.addRange(range);
        return;
      }
      remaining -= 1;
    }
  }
  placeCaret(cell, 'end');
}

/** Focuses a cell with the caret at its start or end; false when it cannot take the focus. */
export function focusCell(cell: HTMLElement, at: 'start' | 'end'): boolean {
  cell.focus({ preventScroll: false });
  if (cell.ownerDocument.activeElement !== cell) return false;
  placeCaret(cell, at);
  return true;
}

/** Per view, the cell to focus in the table starting at a position, once it is drawn again. */
const pendingFocus = new WeakMap<EditorView, Map<number, TableCellRef>>();

/** Remembers the cell to focus when the table of `view` starting at `from` is drawn again. */
export function rememberFocus(view: EditorView, from: number, cell: TableCellRef): void {
  let pending = pendingFocus.get(view);
  if (!pending) pendingFocus.set(view, (pending = new Map()));
  pending.set(from, cell);
}

/** On the next frame, focuses the remembered cell of the table of `view` starting at `from` (caret at its start). */
export function honourPendingFocus(view: EditorView, root: HTMLElement, from: number): void {
  const pending = pendingFocus.get(view);
  const cell = pending?.get(from);
  if (!pending || !cell) return;
  pending.delete(from);
  requestAnimationFrame(() => {
    const target = root.isConnected ? cellAt(root, cell) : null;
    if (target) focusCell(target, 'start');
  });
}
