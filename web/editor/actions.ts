// Named editor actions, reached from the context menu, the application's
// menus, the formatting keys and the editor handle. The history, selection
// and find actions live here; the formatting and clipboard actions in
// formatting/.
import { redo, selectAll, undo } from '@codemirror/commands';
import type { EditorView } from '@codemirror/view';
import { requestSearch } from './host';
import { runFormattingAction } from './formatting';
import { runFocusedUndoHandler } from './blocks';
import { runNamedTableAction } from './tables';

export { pageSelectionTextIn } from './formatting';

/** Runs a named action; false when the name is unknown or the action found nothing to act on. */
export function runEditorAction(view: EditorView, name: string): boolean {
  // The "table…" actions: inserting a table and the row, column, alignment and delete operations.
  if (name.startsWith('table')) return runNamedTableAction(view, name);
  switch (name) {
    case 'undo':
      return runFocusedUndoHandler(view, false) || undo(view);
    case 'redo':
      return runFocusedUndoHandler(view, true) || redo(view);
    case 'selectAll':
      return selectAll(view);
    case 'find':
      requestSearch(false);
      return true;
    case 'findReplace':
      requestSearch(true);
      return true;
    default:
      return runFormattingAction(view, name) ?? false;
  }
}
