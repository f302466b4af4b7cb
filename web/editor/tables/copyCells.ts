// Multi-cell selection in a table widget and copying it: the selected
// cells' shown text, cells joined by tabs and rows by line feeds.
import { cellDisplayHtml, cellText, displayedCellText } from './cellDisplay';
import { cellPosition, cellRows } from './cellFocus';
import type { TableCellRef } from './tableActions';

const selectedClass = 'md-table-cell-selected';

export function clearCellSelection(root: HTMLElement): void {
  for (const cell of Array.from(root.querySelectorAll(`.${selectedClass}`))) {
    cell.classList.remove(selectedClass);
  }
}

/** Selects the rectangle between two cells (rows and columns inclusive, the header being row 0). */
export function selectCells(root: HTMLElement, a: TableCellRef, b: TableCellRef): void {
  const top = Math.min(a.row, b.row);
  const bottom = Math.max(a.row, b.row);
  const left = Math.min(a.col, b.col);
  const right = Math.max(a.col, b.col);
  for (const row of cellRows(root)) {
    for (const cell of row) {
      const { row: r, col: c } = cellPosition(cell);
      cell.classList.toggle(selectedClass, r >= top && r <= bottom && c >= left && c <= right);
    }
  }
}

export function selectedCells(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(`.${selectedClass}`));
}

/** A cell's text as it is shown; a cell being edited counts with its display form. */
function shownText(cell: HTMLElement): string {
  if (cell.dataset.editing !== '1') return displayedCellText(cell);
  const shown = cell.ownerDocument.createElement('div');
  shown.innerHTML = cellDisplayHtml(cellText(cell), cell.dataset.documentPath ?? null);
  return displayedCellText(shown);
}

/** The selected cells' text, row by row; rows without selected cells left out. */
export function selectedCellsText(root: HTMLElement): string {
  const lines: string[] = [];
  for (const row of cellRows(root)) {
    const picked = row.filter((cell) => cell.classList.contains(selectedClass));
    if (picked.length > 0) lines.push(picked.map(shownText).join('\t'));
  }
  return lines.join('\n');
}

/** The text of the selected cells of the table widget holding `target`, or null when none are selected. */
export function selectedTableCellsText(target: EventTarget | null): string | null {
  const element =
    target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  const root = element?.closest<HTMLElement>('.md-table-widget');
  if (!root || selectedCells(root).length === 0) return null;
  return selectedCellsText(root);
}
