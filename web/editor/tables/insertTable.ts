// Inserting an empty table (the table-size picker and the "table" action):
// after the caret's line, separated from it by a blank line; a blank line
// also follows when the next line holds text, which would otherwise become
// a row of the new table. In preview mode the new widget's first header
// cell then takes the focus.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { widgetStartingAt } from '../core';
import { cellAt, focusCell } from './cellFocus';
import { serializeTable } from './tableData';
import { tableOperation } from './tableSync';

/** The Markdown of an empty table: `rows` counts the header row; both raised to at least 1. */
export function emptyTableMarkdown(rows: number, cols: number): string {
  const r = Math.max(1, Math.floor(rows) || 1);
  const c = Math.max(1, Math.floor(cols) || 1);
  const empty = () => new Array<string>(c).fill('');
  return serializeTable(empty(), Array.from({ length: r - 1 }, empty), new Array(c).fill('left'));
}

export function insertTable(view: EditorView, rows: number, cols: number): void {
  const { state } = view;
  if (state.readOnly) return;
  const line = state.doc.lineAt(state.selection.main.head);
  const before = line.text === '' ? '' : '\n\n';
  const next = line.number < state.doc.lines ? state.doc.line(line.number + 1) : null;
  const after = next && next.text.trim() !== '' ? '\n' : '';
  const table = emptyTableMarkdown(rows, cols);
  const start = line.to + before.length;
  const end = start + table.length;
  view.dispatch({
    changes: { from: line.to, insert: before + table + after },
    selection: EditorSelection.cursor(end),
    ...tableOperation,
    scrollIntoView: true,
  });
  view.focus();
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      if (!view.dom.isConnected) return;
      const caret = Math.min(end, view.state.doc.length);
      view.dispatch({ selection: EditorSelection.cursor(caret), scrollIntoView: true });
      requestAnimationFrame(() => {
        const widget = view.dom.isConnected ? widgetStartingAt(view, start) : null;
        const cell = widget ? cellAt(widget, { row: 0, col: 0 }) : null;
        if (cell) focusCell(cell, 'start');
      });
    }),
  );
}
