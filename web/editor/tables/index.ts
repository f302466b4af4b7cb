// Tables in the editor: the model, the widget of the live preview, the
// editor actions and keys, copying selected cells, and the widget's
// stylesheet.
import './tables.css';

export {
  parseTable,
  parseTableText,
  serializeTable,
  readCellAlign,
  withCellAlign,
} from './tableData';
export type { TableAlign, TableData } from './tableData';
export { applyTableAction } from './tableActions';
export type { TableAction, TableActionResult, TableCellRef } from './tableActions';
export { TableWidget, tableWidgetFor } from './tableWidget';
export { runNamedTableAction, runTableAction, tableActionNames } from './runTableAction';
export { insertTable, emptyTableMarkdown } from './insertTable';
export { nextTableCell, previousTableCell } from './sourceNavigation';
export { tableKeyBindings, backspaceIntoTable, deleteIntoTable } from './tableKeys';
export { tableSelectionFilter } from './selectionFilter';
export { selectedTableCellsText } from './copyCells';
export { focusCellPlace, focusedCellPlace } from './cellPlace';
