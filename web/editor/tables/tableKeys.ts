// Editor keys for tables: Tab and Shift-Tab between the cells of a table's
// Markdown, and Backspace and Delete entering a drawn table widget from the
// text next to it (preview mode only: in source mode there is no widget and
// the keys keep their ordinary behaviour).
import { EditorSelection } from '@codemirror/state';
import type { EditorView, KeyBinding } from '@codemirror/view';
import { widgetStartingAt } from '../core';
import { enterOnceDrawn, nearestTextLine } from '../blocks';
import { cellOf } from './cellFocus';
import { enterTableAtEnd, focusTableWidgetCell } from './cellEvents';
import { tableAt } from './tableAtCaret';
import { nextTableCell, previousTableCell } from './sourceNavigation';

/** True while a table cell has the focus. */
export function tableCellFocused(): boolean {
  return cellOf(document.activeElement) !== null;
}

/**
 * The drawn table widget whose table ends on the nearest non-blank line
 * above line `number`. With `parseToCaret`, the syntax tree is first
 * parsed that far if it has not got there yet.
 */
function widgetEndingAbove(
  view: EditorView,
  number: number,
  parseToCaret = false,
): HTMLElement | null {
  const above = nearestTextLine(view.state.doc, number, -1);
  if (!above) return null;
  const range = tableAt(view.state, above.to, parseToCaret);
  if (!range || range.to !== above.to) return null;
  const widget = widgetStartingAt(view, range.from);
  return widget?.classList.contains('md-table-widget') ? widget : null;
}

/** Backspace at a line's start below a table enters the table at its last cell. */
export function backspaceIntoTable(view: EditorView): boolean {
  const { state } = view;
  const main = state.selection.main;
  if (!main.empty || state.readOnly || tableCellFocused()) return false;
  const line = state.doc.lineAt(main.head);
  if (main.head !== line.from) return false;
  const widget = widgetEndingAbove(view, line.number);
  if (!widget) return false;
  if (line.text === '' && line.number < state.doc.lines) {
    view.dispatch({
      changes: { from: line.from, to: line.to + 1 },
      selection: EditorSelection.cursor(line.from),
      userEvent: 'delete.backward',
    });
    // The deletion touches the end of the table's syntax, so the table is
    // parsed and drawn again after it.
    const lineNow = view.state.doc.lineAt(Math.min(line.from, view.state.doc.length));
    enterOnceDrawn(
      view,
      () => widgetEndingAbove(view, lineNow.number, true),
      (again) => enterTableAtEnd(view, again),
    );
    return true;
  }
  enterTableAtEnd(view, widget);
  return true;
}

/** Delete at a line's end above a table enters the table at its first header cell. */
export function deleteIntoTable(view: EditorView): boolean {
  const { state } = view;
  const main = state.selection.main;
  if (!main.empty || state.readOnly || tableCellFocused()) return false;
  const line = state.doc.lineAt(main.head);
  if (main.head !== line.to) return false;
  const below = nearestTextLine(state.doc, line.number, 1);
  if (!below) return false;
  const range = tableAt(state, below.from);
  if (!range || range.from !== below.from) return false;
  const widget = widgetStartingAt(view, range.from);
  if (!widget?.classList.contains('md-table-widget')) return false;
  return focusTableWidgetCell(widget, 'start');
}

/** Table keys, bound after the preview keys and before the library's keymaps. */
export function tableKeyBindings(): KeyBinding[] {
  return [
    { key: 'Tab', run: nextTableCell },
    { key: 'Shift-Tab', run: previousTableCell },
    { key: 'Backspace', run: backspaceIntoTable },
    { key: 'Delete', run: deleteIntoTable },
  ];
}
