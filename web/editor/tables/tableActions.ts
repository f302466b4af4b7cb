// The row, column and alignment operations of a table, on its data: the
// widget's toolbar and the editor's table actions both go through here.
import { columnCount, padTable, type TableAlign, type TableData } from './tableData';

export type TableAction =
  | 'row-above'
  | 'row-below'
  | 'row-delete'
  | 'col-left'
  | 'col-right'
  | 'col-delete'
  | 'align-left'
  | 'align-center'
  | 'align-right'
  | 'delete';

/** Row 0 is the header, 1 … n the body rows. */
export interface TableCellRef {
  row: number;
  col: number;
}

export interface TableActionResult {
  data: TableData;
  focus: TableCellRef;
}

/**
 * Applies `action` at the cell (row, col) to a copy of `data`; null when it
 * changes nothing (deleting the header of a table without body rows, the
 * last column, "delete" and unknown actions). Row and column indexes out of
 * range are clamped to the table.
 */
export function applyTableAction(
  data: TableData,
  row: number,
  col: number,
  action: string,
): TableActionResult | null {
  const table = padTable(data);
  const count = columnCount(table);
  const r = Math.max(0, Math.min(row, table.rows.length));
  const c = Math.max(0, Math.min(col, count - 1));
  const emptyRow = () => new Array<string>(count).fill('');
  switch (action) {
    case 'row-above':
      if (r === 0) {
        table.rows.unshift(table.header);
        table.header = emptyRow();
        return { data: table, focus: { row: 0, col: c } };
      }
      table.rows.splice(r - 1, 0, emptyRow());
      return { data: table, focus: { row: r, col: c } };
    case 'row-below':
      table.rows.splice(r, 0, emptyRow());
      return { data: table, focus: { row: r + 1, col: c } };
    case 'row-delete':
      if (r === 0) {
        if (table.rows.length === 0) return null;
        table.header = table.rows.shift() ?? emptyRow();
        return { data: table, focus: { row: 0, col: c } };
      }
      table.rows.splice(r - 1, 1);
      return { data: table, focus: { row: Math.min(r, table.rows.length), col: c } };
    case 'col-left':
    case 'col-right': {
      const at = action === 'col-left' ? c : c + 1;
      table.header.splice(at, 0, '');
      table.aligns.splice(at, 0, 'left');
      for (const cells of table.rows) cells.splice(at, 0, '');
      return { data: table, focus: { row: r, col: at } };
    }
    case 'col-delete':
      if (count <= 1) return null;
      table.header.splice(c, 1);
      table.aligns.splice(c, 1);
      for (const cells of table.rows) cells.splice(c, 1);
      return { data: table, focus: { row: r, col: Math.min(c, count - 2) } };
    case 'align-left':
    case 'align-center':
    case 'align-right':
      table.aligns[c] = action.slice('align-'.length) as TableAlign;
      return { data: table, focus: { row: r, col: c } };
    default:
      return null;
  }
}
