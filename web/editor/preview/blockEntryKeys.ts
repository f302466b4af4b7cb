// Backspace and Delete next to a code block, a formula or a diagram enter
// the block instead of joining the line to it. Left to the text, Backspace
// at the start of the line under a block joined that line to the closing
// fence ("```## Next"), which then closed nothing: the block swallowed the
// text down to the next fence, and the caret ended far from where it was.
// Delete at the end of the line above did the same to the opening fence.
// These blocks are entered as the table keys enter a table: Backspace on an
// empty line deletes that line first, then enters the block at its end;
// on a line with text it enters the block at once; Delete enters the block
// below at its start. Preview mode only: in source mode the fences are text
// and the keys keep their ordinary behaviour.
import { EditorSelection } from '@codemirror/state';
import type { EditorView, KeyBinding } from '@codemirror/view';
import { blockRangeElements, liveBlockRange } from '../core';
import { enterOnceDrawn, focusBlock, nearestTextLine } from '../blocks';
import { previewStateOf } from './previewField';

/** The widgets of blocks whose first and last lines are fences ("```", "$$"). */
const fencedBlockClasses = ['md-codeblock-widget', 'md-math-block', 'md-mermaid-widget'];

/** The drawn fenced block whose range starts (`edge` "from") or ends ("to") on line `lineNumber`. */
function fencedBlockOnLine(
  view: EditorView,
  lineNumber: number,
  edge: 'from' | 'to',
): HTMLElement | null {
  const line = view.state.doc.line(lineNumber);
  for (const element of blockRangeElements(view)) {
    if (!fencedBlockClasses.some((name) => element.classList.contains(name))) continue;
    const range = liveBlockRange(view, element);
    if (range && range.from < range.to && range[edge] >= line.from && range[edge] <= line.to)
      return element;
  }
  return null;
}

/** The drawn fenced block ending on the nearest non-blank line above line `lineNumber`. */
function blockEndingAbove(view: EditorView, lineNumber: number): HTMLElement | null {
  const above = nearestTextLine(view.state.doc, lineNumber, -1);
  return above ? fencedBlockOnLine(view, above.number, 'to') : null;
}

/** Whether the caret is a single empty one in an editable preview with the focus in its text. */
function caretInPreviewText(view: EditorView): boolean {
  const { state } = view;
  if (previewStateOf(state) === null || state.readOnly) return false;
  if (state.selection.ranges.length > 1 || !state.selection.main.empty) return false;
  const active = document.activeElement;
  return active === view.contentDOM || !view.contentDOM.contains(active);
}

/**
 * Backspace at the start of a line whose nearest non-blank line above ends
 * a fenced block: on an empty line that is not the document's last, the
 * line is deleted and the block entered at its end once it is drawn again;
 * otherwise the block is entered at its end at once.
 */
export function backspaceIntoBlock(view: EditorView): boolean {
  if (!caretInPreviewText(view)) return false;
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  if (head !== line.from) return false;
  const widget = blockEndingAbove(view, line.number);
  if (!widget) return false;
  if (line.text === '' && line.number < state.doc.lines) {
    view.dispatch({
      changes: { from: line.from, to: line.to + 1 },
      selection: EditorSelection.cursor(line.from),
      userEvent: 'delete.backward',
    });
    const lineNow = view.state.doc.lineAt(line.from).number;
    enterOnceDrawn(
      view,
      () => blockEndingAbove(view, lineNow),
      (again) => focusBlock(view, again, 'end'),
    );
    return true;
  }
  focusBlock(view, widget, 'end');
  return true;
}

/**
 * Delete at the end of a line whose nearest non-blank line below starts a
 * fenced block enters the block at its start.
 */
export function deleteIntoBlock(view: EditorView): boolean {
  if (!caretInPreviewText(view)) return false;
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  if (head !== line.to) return false;
  const below = nearestTextLine(state.doc, line.number, 1);
  const widget = below ? fencedBlockOnLine(view, below.number, 'from') : null;
  if (!widget) return false;
  focusBlock(view, widget, 'start');
  return true;
}

/** The deletion keys entering fenced blocks, bound beside the table keys. */
export function blockEntryKeys(): KeyBinding[] {
  return [
    { key: 'Backspace', run: backspaceIntoBlock },
    { key: 'Delete', run: deleteIntoBlock },
  ];
}
