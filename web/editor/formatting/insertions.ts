// Insertions at the caret: links and images asked for through the editor's
// dialogs, and blocks (rules, fences, formulas, diagrams, tables of
// contents) placed after the current line.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { pickImage, pickLink } from '../host';
import { markdownDestination } from './destination';

function replaceSelection(view: EditorView, text: string, userEvent = 'input.format'): void {
  const { from, to } = view.state.selection.main;
  view.dispatch({
    changes: { from, to, insert: text },
    selection: EditorSelection.cursor(from + text.length),
    userEvent,
    scrollIntoView: true,
  });
}

/**
 * Asks for a link (the selected text as default text) and replaces the
 * selection by "[text](url)"; the text falls back to the URL. A cancelled
 * dialog or a blank URL changes nothing; so does a view closed meanwhile.
 */
export async function insertLink(view: EditorView): Promise<void> {
  const { from, to } = view.state.selection.main;
  const choice = await pickLink(view.state.sliceDoc(from, to));
  const url = choice?.url.trim() ?? '';
  if (!choice || url === '' || !view.dom.isConnected) return;
  const text = choice.text.trim() || url;
  replaceSelection(view, `[${text}](${markdownDestination(url)})`);
  view.focus();
}

/**
 * Asks for an image (the selected text as default alt text) and replaces
 * the selection by "![alt](path)". A cancelled dialog or a blank path
 * changes nothing.
 */
export async function insertImage(view: EditorView): Promise<void> {
  const { from, to } = view.state.selection.main;
  const choice = await pickImage(view.state.sliceDoc(from, to), '');
  const path = choice?.path.trim() ?? '';
  if (!choice || path === '' || !view.dom.isConnected) return;
  replaceSelection(view, `![${choice.alt}](${markdownDestination(path)})`, 'input.image');
  view.focus();
}

/**
 * Inserts `text` at the end of the current line, after a blank line when
 * the line is not empty, with no line break after it. The cursor goes to
 * the end of the insertion moved by `cursorOffset` (negative: back into it).
 */
export function insertBlockAfterLine(view: EditorView, text: string, cursorOffset = 0): void {
  const line = view.state.doc.lineAt(view.state.selection.main.head);
  const insert = (line.length > 0 ? '\n\n' : '') + text;
  view.dispatch({
    changes: { from: line.to, insert },
    selection: EditorSelection.cursor(line.to + insert.length + cursorOffset),
    userEvent: 'input.format',
    scrollIntoView: true,
  });
  view.focus();
}
