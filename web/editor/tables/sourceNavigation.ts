// Tab and Shift-Tab in a table's Markdown: the caret moves to the start of
// the next or previous cell, across rows, skipping the delimiter row. Every
// pipe counts here (escaped or not), as a person sees the columns.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { tableAt } from './tableAtCaret';

const sourceDelimiterRow = /^\s*\|?[\s:-]+\|[\s|:-]+\|?\s*$/;

interface LineCell {
  /** Offset just after the opening pipe. */
  from: number;
  /** Offset of the closing pipe. */
  to: number;
}

/** The non-empty spans between consecutive pipes; empty when the line has fewer than two pipes. */
function lineCells(text: string): LineCell[] {
  const pipes: number[] = [];
  for (let i = 0; i < text.length; i++) if (text[i] === '|') pipes.push(i);
  const cells: LineCell[] = [];
  for (let i = 0; i + 1 < pipes.length; i++) {
    if (pipes[i + 1] > pipes[i] + 1) cells.push({ from: pipes[i] + 1, to: pipes[i + 1] });
  }
  return cells;
}

function moveTo(view: EditorView, pos: number): boolean {
  view.dispatch({ selection: EditorSelection.cursor(pos), scrollIntoView: true });
  return true;
}

function caretLine(view: EditorView) {
  const { state } = view;
  const main = state.selection.main;
  if (!main.empty || !tableAt(state, main.head, true)) return null;
  const line = state.doc.lineAt(main.head);
  if (sourceDelimiterRow.test(line.text)) return null;
  const cells = lineCells(line.text);
  if (cells.length === 0) return null;
  return { line, offset: main.head - line.from, cells };
}

/** Tab in a source table: the next cell's start, or the first cell of the next row. */
export function nextTableCell(view: EditorView): boolean {
  const at = caretLine(view);
  if (!at) return false;
  const { line, offset, cells } = at;
  let index = cells.findIndex((cell) => offset >= cell.from && offset <= cell.to);
  if (index === -1) index = cells.findIndex((cell) => cell.from > offset);
  if (index !== -1 && index < cells.length - 1)
    return moveTo(view, line.from + cells[index + 1].from);
  const { doc } = view.state;
  let next = line.number + 1;
  if (next > doc.lines) return false;
  if (sourceDelimiterRow.test(doc.line(next).text) && next < doc.lines) next++;
  const target = doc.line(next);
  const targetCells = lineCells(target.text);
  if (targetCells.length === 0) return false;
  return moveTo(view, target.from + targetCells[0].from);
}

/** Shift-Tab in a source table: the previous cell's start, or the last cell of the row above. */
export function previousTableCell(view: EditorView): boolean {
  const at = caretLine(view);
  if (!at) return false;
  const { line, offset, cells } = at;
  let index = cells.findIndex((cell) => offset >= cell.from && offset <= cell.to);
  if (index === -1) index = cells.length - 1;
  if (index > 0) return moveTo(view, line.from + cells[index - 1].from);
  const { doc } = view.state;
  let previous = line.number - 1;
  if (previous < 1) return false;
  if (sourceDelimiterRow.test(doc.line(previous).text) && previous > 1) previous--;
  const target = doc.line(previous);
  const targetCells = lineCells(target.text);
  if (targetCells.length === 0) return false;
  return moveTo(view, target.from + targetCells[targetCells.length - 1].from);
}
