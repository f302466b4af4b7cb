// @vitest-environment jsdom
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection } from '@codemirror/state';
import { afterEach, describe, expect, it } from 'vitest';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  stubLayoutForEditorTests,
} from '../testSupport';

stubLayoutForEditorTests();

let core: EditorCore | null = null;
let host: HTMLElement | null = null;
afterEach(() => {
  core?.destroy();
  host?.remove();
  core = null;
});

/**
 * Types `keys` into an empty editor in `mode`: "\n" presses Enter (a real
 * key event through the editor's keymap), "\t" indents the caret's line by
 * two blanks, the rest is typed text.
 */
function typed(mode: 'source' | 'preview', keys: string[]): string {
  host = document.createElement('div');
  document.body.append(host);
  core = createEditorCore(host, '', editorOptionsForTests({ mode, tabSize: 2 }));
  const { view } = core;
  for (const key of keys) {
    if (key === '\n') {
      // The list keys read the syntax tree, which a busy processor may not
      // have reached yet within the parse's time slice of the last edit:
      // Enter is pressed on text that has been parsed, as a person's would be.
      ensureSyntaxTree(view.state, view.state.doc.length, 5000);
      view.dispatch({});
      view.contentDOM.dispatchEvent(
        new KeyboardEvent('keydown', {
          key: 'Enter',
          keyCode: 13,
          bubbles: true,
          cancelable: true,
        }),
      );
      continue;
    }
    if (key === '\t') {
      const line = view.state.doc.lineAt(view.state.selection.main.head);
      view.dispatch({ changes: { from: line.from, insert: '  ' } });
      continue;
    }
    const at = view.state.selection.main.head;
    view.dispatch({
      changes: { from: at, insert: key },
      selection: EditorSelection.cursor(at + key.length),
      userEvent: 'input.type',
    });
  }
  return view.state.doc.toString();
}

describe('Enter on an empty list item', () => {
  // Keys typed; the text they leave.
  const cases: [string, string[], string][] = [
    [
      'a bullet list left for a paragraph',
      ['- first item', '\n', 'second item', '\n', '\n', 'A new paragraph.'],
      '- first item\n- second item\n\nA new paragraph.',
    ],
    [
      'a bullet list left for an ordered list',
      ['- a', '\n', 'b', '\n', '\n', '1. one'],
      '- a\n- b\n\n1. one',
    ],
    [
      'an ordered list left',
      ['1. one', '\n', 'two', '\n', '\n', 'after'],
      '1. one\n2. two\n\nafter',
    ],
    [
      'a task list left',
      ['- [ ] task', '\n', 'next', '\n', '\n', 'after'],
      '- [ ] task\n- [ ] next\n\nafter',
    ],
    // A nested item steps out one level, still inside the list.
    [
      'a nested list left for its parent',
      ['- a', '\n', '\t', 'b', '\n', 'c', '\n', '\n', 'd'],
      '- a\n  - b\n  - c\n- d',
    ],
    // The second item of a tight list: the library loosens the list instead.
    ['an empty second item', ['- a', '\n', '\n'], '- a\n\n- '],
    ['text continued in an item', ['- a', '\n', 'b'], '- a\n- b'],
  ];
  for (const mode of ['source', 'preview'] as const) {
    it.each(cases)(`%s (${mode} mode)`, (_name, keys, text) => {
      expect(typed(mode, keys)).toBe(text);
    });
  }
});
