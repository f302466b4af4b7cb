// Writing a table widget back to the document: its data read from the
// cells, serialised, and put in place of the widget's range when the text
// differs. One write-back may wait for the next animation frame per widget
// (held as a pending report so that saving or closing right after typing
// loses nothing); an immediate one cancels it first.
import { isolateHistory } from '@codemirror/commands';
import type { EditorView } from '@codemirror/view';
import { liveBlockRange, forgetPendingReport, holdPendingReport } from '../core';
import { cellText } from './cellDisplay';
import {
  parseTable,
  serializeTable,
  withCellAlign,
  type TableAlign,
  type TableData,
} from './tableData';

/** Views whose table write-back is being dispatched. */
const writingViews = new WeakSet<EditorView>();

/** True while a table write-back of `view` is being dispatched (its cells ignore their input then). */
export function isWritingBack(view: EditorView): boolean {
  return writingViews.has(view);
}

/** The column alignments kept on a widget's root. */
export function readAligns(root: HTMLElement): TableAlign[] {
  const value = root.dataset.tableAligns ?? '';
  if (value === '') return [];
  return value.split(',').map((a) => (a === 'center' || a === 'right' ? a : 'left'));
}

export function storeAligns(root: HTMLElement, aligns: readonly TableAlign[]): void {
  root.dataset.tableAligns = aligns.join(',');
}

/** True while `cell` is in editing form (it has, or is taking, the focus). */
export function isEditingCell(cell: HTMLElement): boolean {
  return cell.dataset.editing === '1';
}

/** A cell's stored text: its editing text while edited, else `raw`; with its marker when aligned. */
function cellStoredText(cell: HTMLElement): string {
  const content = isEditingCell(cell) ? cellText(cell) : (cell.dataset.raw ?? '');
  const align = cell.dataset.cellAlign;
  return withCellAlign(
    content,
    align === 'left' || align === 'center' || align === 'right' ? align : null,
  );
}

/** The widget's data as its cells show them (rows without cells are skipped). */
export function readTableData(root: HTMLElement): TableData {
  const header = Array.from(root.querySelectorAll<HTMLElement>('thead th')).map(cellStoredText);
  const rows: string[][] = [];
  for (const row of Array.from(root.querySelectorAll<HTMLElement>('tbody tr'))) {
    const cells = Array.from(row.querySelectorAll<HTMLElement>('td')).map(cellStoredText);
    if (cells.length > 0) rows.push(cells);
  }
  return { header, rows, aligns: readAligns(root) };
}

const pending = new WeakMap<HTMLElement, { frame: number; flush: () => void }>();

function cancelScheduled(root: HTMLElement): void {
  const scheduled = pending.get(root);
  if (!scheduled) return;
  cancelAnimationFrame(scheduled.frame);
  forgetPendingReport(scheduled.flush);
  pending.delete(root);
}

/**
 * How a write-back enters the undo history. Cell text ("typing") carries no
 * user event, so the history joins it with the write-backs before it within
 * its group delay, as it joins typed characters: a cell is written back once
 * per frame, and one undo should take back a word typed there, not its last
 * frame. A toolbar operation ("operation": rows, columns, alignment) is an
 * undo step of its own, joined with nothing before or after it.
 */
export type TableWriteKind = 'typing' | 'operation';

/** The transaction fields of a table operation (toolbar, menu, insertion): its own undo step. */
export const tableOperation = {
  userEvent: 'input.table',
  annotations: isolateHistory.of('full'),
} as const;

/**
 * Replaces the widget's range with `data` serialised, when it differs.
 * False when the widget no longer has a range.
 */
export function writeTable(
  view: EditorView,
  root: HTMLElement,
  data: TableData,
  kind: TableWriteKind = 'typing',
): boolean {
  cancelScheduled(root);
  const range = liveBlockRange(view, root);
  if (!range) return false;
  const markdown = serializeTable(data.header, data.rows, data.aligns);
  if (view.state.sliceDoc(range.from, range.to) === markdown) return true;
  // Cells that say what the source says leave its own spacing and delimiter
  // widths alone: visiting a table is not an edit.
  const source = parseTable(range, view.state.doc);
  if (serializeTable(source.header, source.rows, source.aligns) === markdown) return true;
  writingViews.add(view);
  try {
    view.dispatch({
      changes: { from: range.from, to: range.to, insert: markdown },
      ...(kind === 'operation' ? tableOperation : {}),
    });
  } finally {
    writingViews.delete(view);
  }
  root.dataset.blockLen = String(markdown.length);
  return true;
}

/** Writes the widget back now, from its cells. */
export function syncTable(
  view: EditorView,
  root: HTMLElement,
  kind: TableWriteKind = 'typing',
): boolean {
  return writeTable(view, root, readTableData(root), kind);
}

/**
 * Runs the widget's waiting write-back now, if one waits: the cell text
 * typed since the last frame goes into the undo history as typing before an
 * operation is written, so undoing the operation keeps it.
 */
export function flushScheduledSync(root: HTMLElement): void {
  pending.get(root)?.flush();
}

/** Writes the widget back on the next animation frame (replacing a pending write-back). */
export function scheduleSync(view: EditorView, root: HTMLElement): void {
  cancelScheduled(root);
  const flush = () => {
    cancelScheduled(root);
    syncTable(view, root);
  };
  holdPendingReport(flush);
  pending.set(root, { frame: requestAnimationFrame(flush), flush });
}
