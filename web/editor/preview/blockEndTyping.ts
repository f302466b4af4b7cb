// Typing with the caret at the end of a block widget. The caret may stand at
// the end of a block's range (Ctrl+End in a document that ends with a
// diagram, a block left when nothing follows it, a definition line just
// typed), but the page has no place after a block widget to hold it: the
// browser puts what is typed on the line before the widget. So characters
// typed there are inserted by the editor at its own caret. When the caret
// came there by typing (a rule or a definition line being written), the
// character goes on the same line; when it was moved there, the character
// starts a new line after the block, since on the block's last line it
// would join the closing fence ("$$x") and undo the block; on an empty
// line the character stays on it.
import { EditorSelection, StateField, type EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { previewStateOf } from './previewField';

/** The caret position right after the last typed character, until the caret moves otherwise. */
const typedCaret = StateField.define<number | null>({
  create: () => null,
  update(value, tr) {
    if (tr.docChanged && tr.isUserEvent('input.type')) return tr.state.selection.main.head;
    if (tr.docChanged || tr.selection) return null;
    return value;
  },
});

/** Whether `pos` is the end of a block widget's range (block widgets are atomic). */
function endsBlockAt(state: EditorState, pos: number): boolean {
  const preview = previewStateOf(state);
  if (!preview) return false;
  let found = false;
  preview.atomic.between(pos, pos, (from, to) => {
    if (to === pos && from < to) found = true;
  });
  return found;
}

/** A key that types one character (no command modifier, not part of a composition). */
function typedCharacter(event: KeyboardEvent): string | null {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return null;
  return [...event.key].length === 1 ? event.key : null;
}

/** Inserts `text` typed with the caret at a block's end; false when the caret is elsewhere. */
export function typeAtBlockEnd(view: EditorView, text: string): boolean {
  const { state } = view;
  if (state.readOnly || state.selection.ranges.length > 1) return false;
  const main = state.selection.main;
  if (!main.empty || !endsBlockAt(state, main.head)) return false;
  // On an empty line that ends the block (an HTML block running to the end
  // of the document takes the last, empty line in), the character goes on
  // that line: a new line there would leave an empty line behind it.
  const onEmptyLine = state.doc.lineAt(main.head).from === main.head;
  const inPlace = onEmptyLine || state.field(typedCaret, false) === main.head;
  const insert = inPlace ? text : `\n${text}`;
  view.dispatch({
    changes: { from: main.head, insert },
    selection: EditorSelection.cursor(main.head + insert.length),
    userEvent: 'input.type',
    scrollIntoView: true,
  });
  return true;
}

export function blockEndTyping(): Extension {
  return [
    typedCaret,
    EditorView.domEventHandlers({
      keydown(event, view) {
        if (view.composing) return false;
        const text = typedCharacter(event);
        if (text === null || !typeAtBlockEnd(view, text)) return false;
        event.preventDefault();
        return true;
      },
    }),
  ];
}
