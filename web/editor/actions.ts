// Named editor actions, reached from the context menu, the application's
// menus and the editor handle. The history, selection, find and clipboard
// actions (copy as HTML among them) live here; the formatting actions join
// this table.
import { redo, selectAll, undo } from '@codemirror/commands';
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { readClipboardText, writeClipboardText } from '../platform';
import { copyAsHtml } from './copyAsHtml';
import { requestSearch } from './editorHost';
import { selectedTableCellsText } from './features';
import { runFocusedUndoHandler } from './preview/blockMachinery';
import { runNamedTableAction } from './tables';

/** The page selection's text when it starts inside the editor and is not empty, else "". */
export function pageSelectionTextIn(root: Element): string {
  const selection = window.getSelection();
  const anchor = selection?.anchorNode;
  if (!selection || !anchor || !root.contains(anchor)) return '';
  return selection.toString();
}

function replaceSelection(view: EditorView, text: string): void {
  view.dispatch(view.state.replaceSelection(text), {
    scrollIntoView: true,
    userEvent: 'input.paste',
  });
}

async function paste(view: EditorView): Promise<void> {
  let text: string;
  try {
    text = await readClipboardText();
  } catch {
    return;
  }
  if (view.dom.isConnected) replaceSelection(view, text);
}

function copyOrCut(view: EditorView, cut: boolean): boolean {
  if (!cut) {
    const cells = selectedTableCellsText(document.activeElement);
    const shown = cells ?? pageSelectionTextIn(view.dom);
    if (shown !== '') {
      writeClipboardText(shown).catch(() => undefined);
      return true;
    }
  }
  view.focus();
  if (document.execCommand?.(cut ? 'cut' : 'copy')) return true;
  const main = view.state.selection.main;
  if (main.empty) return false;
  navigator.clipboard?.writeText(view.state.sliceDoc(main.from, main.to)).catch(() => undefined);
  if (cut) {
    view.dispatch({
      changes: { from: main.from, to: main.to },
      selection: EditorSelection.cursor(main.from),
      userEvent: 'delete.cut',
    });
  }
  return true;
}

/** Runs a named action; false when the name is unknown or the action found nothing to act on. */
export function runEditorAction(view: EditorView, name: string): boolean {
  // The "table…" actions: inserting a table and the row, column, alignment and delete operations.
  if (name.startsWith('table')) return runNamedTableAction(view, name);
  switch (name) {
    case 'undo':
      return runFocusedUndoHandler(false) || undo(view);
    case 'redo':
      return runFocusedUndoHandler(true) || redo(view);
    case 'selectAll':
      return selectAll(view);
    case 'find':
      requestSearch(false);
      return true;
    case 'findReplace':
      requestSearch(true);
      return true;
    case 'copy':
      return copyOrCut(view, false);
    case 'cut':
      return copyOrCut(view, true);
    case 'copyHtml':
      void copyAsHtml(view);
      return true;
    case 'paste':
    case 'pastePlain':
      view.focus();
      void paste(view);
      return true;
    default:
      return false;
  }
}
