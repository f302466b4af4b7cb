// The table of the live preview: a whole-line Markdown table drawn as an
// HTML table whose cells are edited in place, with its toolbar. Widgets
// compare by content, so typing elsewhere keeps the elements; an update of
// the same shape rewrites cell contents in place instead of rebuilding.
import type { EditorState } from '@codemirror/state';
import { WidgetType, type EditorView } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { bindMarginClicks, keepWhileFocused, setBlockEnterer } from '../blocks';
import { setBlockRange } from '../core';
import { bindCellEvents, focusTableWidgetCell } from './cellEvents';
import { showCell } from './cellDisplay';
import { honourPendingFocus } from './cellFocus';
import { parseTable, type TableAlign } from './tableData';
import { isEditingCell, storeAligns } from './tableSync';
import { buildToolbar, translateToolbar } from './tableToolbar';

/**
 * Marks a table without a blank line above it (or at the document's start):
 * its toolbar's room is kept inside its own frame (see tables.css).
 */
function markRoomAbove(root: HTMLElement, view: EditorView, from: number): void {
  const { doc } = view.state;
  const line = doc.lineAt(Math.min(from, doc.length));
  const noRoom = line.number === 1 || doc.line(line.number - 1).text.trim() !== '';
  root.classList.toggle('md-table-widget--no-room', noRoom);
}

function sameCells(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((cell, i) => cell === b[i]);
}

function makeCell(tag: 'th' | 'td', col: number, path: string | null): HTMLElement {
  const cell = document.createElement(tag);
  cell.contentEditable = 'true';
  cell.spellcheck = false;
  cell.dataset.col = String(col);
  if (path) cell.dataset.documentPath = path;
  return cell;
}

/**
 * A table's height as drawn in the default theme, rows of one line each:
 * without it the view counts a table it has not drawn as one line of text,
 * and a table of forty rows coming into the decorated window above the
 * screen moved the text on screen by a thousand pixels.
 */
const tableFrameHeight = 11;
const tableRowHeight = 38;

export class TableWidget extends WidgetType {
  constructor(
    readonly from: number,
    readonly to: number,
    readonly header: readonly string[],
    readonly rows: readonly (readonly string[])[],
    readonly aligns: readonly TableAlign[],
    readonly filePath: string | null,
    /** The preview's drawing generation: a newer one (language changed) redraws the toolbar's texts. */
    readonly generation = 0,
  ) {
    super();
  }

  get estimatedHeight(): number {
    const rows = this.rows.length + (this.header.length > 0 ? 1 : 0);
    return tableFrameHeight + rows * tableRowHeight;
  }

  eq(other: TableWidget): boolean {
    return (
      other.generation === this.generation &&
      other.to - other.from === this.to - this.from &&
      other.filePath === this.filePath &&
      sameCells(other.header, this.header) &&
      other.rows.length === this.rows.length &&
      other.rows.every((row, i) => sameCells(row, this.rows[i])) &&
      sameCells(other.aligns, this.aligns)
    );
  }

  private alignOf(col: number): TableAlign {
    return this.aligns[col] ?? 'left';
  }

  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = 'md-table-widget';
    root.dataset.filePath = this.filePath ?? '';
    setBlockRange(root, this.from, this.to);
    storeAligns(root, this.aligns);
    markRoomAbove(root, view, this.from);
    const body = document.createElement('div');
    body.className = 'md-table-body';
    const table = document.createElement('table');
    if (this.header.length > 0) {
      const head = document.createElement('thead');
      const row = document.createElement('tr');
      this.header.forEach((text, col) => {
        const cell = makeCell('th', col, this.filePath);
        showCell(cell, text, this.alignOf(col), this.filePath);
        row.appendChild(cell);
      });
      head.appendChild(row);
      table.appendChild(head);
    }
    const tbody = document.createElement('tbody');
    for (const cells of this.rows) {
      const row = document.createElement('tr');
      cells.forEach((text, col) => {
        const cell = makeCell('td', col, this.filePath);
        showCell(cell, text, this.alignOf(col), this.filePath);
        row.appendChild(cell);
      });
      tbody.appendChild(row);
    }
    table.appendChild(tbody);
    body.appendChild(table);
    root.append(buildToolbar(), body);
    bindMarginClicks(view, root, body);
    bindCellEvents(view, root);
    // Entering the table from the text focuses one of its cells.
    setBlockEnterer(root, (at) => focusTableWidgetCell(root, at));
    honourPendingFocus(view, root, this.from);
    // The preview keeps the table drawn while its pass misses it for a
    // moment (a parse cut short on a busy processor, a window moved away
    // from it): drawing it anew would destroy the cell being typed in.
    keepWhileFocused(root, this);
    return root;
  }

  updateDOM(dom: HTMLElement, view: EditorView): boolean {
    if (dom.dataset.filePath !== (this.filePath ?? '')) return false;
    const head = Array.from(dom.querySelectorAll<HTMLElement>('thead th'));
    const bodyRows = Array.from(dom.querySelectorAll<HTMLElement>('tbody tr'));
    if (head.length !== this.header.length || bodyRows.length !== this.rows.length) return false;
    const rowCells = bodyRows.map((row) => Array.from(row.querySelectorAll<HTMLElement>('td')));
    if (rowCells.some((cells, i) => cells.length !== this.rows[i].length)) return false;
    setBlockRange(dom, this.from, this.to);
    storeAligns(dom, this.aligns);
    markRoomAbove(dom, view, this.from);
    translateToolbar(dom);
    if (dom.contains(document.activeElement)) dom.classList.add('md-table-widget--focused');
    const update = (cell: HTMLElement, text: string, col: number) => {
      if (isEditingCell(cell) && cell === document.activeElement) {
        const own = cell.dataset.cellAlign as TableAlign | undefined;
        cell.style.textAlign = own ?? this.alignOf(col);
        return;
      }
      showCell(cell, text, this.alignOf(col), this.filePath);
    };
    head.forEach((cell, col) => update(cell, this.header[col], col));
    rowCells.forEach((cells, r) =>
      cells.forEach((cell, col) => update(cell, this.rows[r][col], col)),
    );
    honourPendingFocus(view, dom, this.from);
    keepWhileFocused(dom, this);
    view.requestMeasure();
    return true;
  }

  ignoreEvent(event: Event): boolean {
    return !(
      event.type === 'mousedown' &&
      event.target instanceof HTMLElement &&
      event.target.classList.contains('md-table-widget')
    );
  }
}

/** The widget of a table node, with the data read from its range. */
export function tableWidgetFor(
  state: EditorState,
  node: SyntaxNode,
  filePath: string | null,
  generation = 0,
): WidgetType | null {
  const data = parseTable(node, state.doc);
  if (data.header.length === 0 && data.rows.length === 0) return null;
  return new TableWidget(
    node.from,
    node.to,
    data.header,
    data.rows,
    data.aligns,
    filePath,
    generation,
  );
}
