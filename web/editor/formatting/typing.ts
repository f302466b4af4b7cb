// Typing around a selection: "(", "[" and "{" get their closing bracket
// (the library's bracket closing), and a symmetric marker typed over a
// selection goes on both sides of it instead of replacing it.
import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { markdownLanguage } from '@codemirror/lang-markdown';
import { EditorSelection, type Extension } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';

/** Characters that pair with themselves around a selection. */
export const symmetricPairs = new Set(['*', '_', '`', '~', '=', '"', "'"]);

/**
 * Puts `char` before and after every non-empty selected range, keeping the
 * ranges selected; empty ranges get the character typed. False (type as
 * usual) when the character is no pair or nothing is selected.
 */
export function wrapSelectionWith(view: EditorView, char: string): boolean {
  const { state } = view;
  if (!symmetricPairs.has(char) || state.selection.ranges.every((range) => range.empty)) {
    return false;
  }
  const change = state.changeByRange((range) => {
    if (range.empty) {
      return {
        changes: { from: range.from, insert: char },
        range: EditorSelection.cursor(range.from + 1),
      };
    }
    return {
      changes: [
        { from: range.from, insert: char },
        { from: range.to, insert: char },
      ],
      range: EditorSelection.range(range.anchor + 1, range.head + 1),
    };
  });
  view.dispatch(change, { userEvent: 'input.type', scrollIntoView: true });
  return true;
}

const symmetricPairing = EditorView.inputHandler.of((view, from, to, text) => {
  const main = view.state.selection.main;
  if (text.length !== 1 || from !== main.from || to !== main.to) return false;
  return wrapSelectionWith(view, text);
});

/** Bracket closing for "(", "[" and "{", and symmetric pairing. */
export function formattingTyping(): Extension {
  return [
    markdownLanguage.data.of({ closeBrackets: { brackets: ['(', '[', '{'] } }),
    closeBrackets(),
    keymap.of(closeBracketsKeymap),
    symmetricPairing,
  ];
}
