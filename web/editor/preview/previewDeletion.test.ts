// @vitest-environment jsdom
// Deleting text next to the preview's blocks: a key deletes what it deletes
// in any text, one character or one word; a block goes only when it is
// deleted as a block. Driven through the whole editor (its keymap and its
// typing at block ends) in preview mode.
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection } from '@codemirror/state';
import { createRequire } from 'node:module';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setLocale } from '../../base/messages';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  stubLayoutForEditorTests,
} from '../testSupport';

stubLayoutForEditorTests();
beforeAll(() => setLocale('en'));

interface CommonMarkExample {
  markdown: string;
  number: number;
  section: string;
}

// CommonMark's own examples (from the npm package of its test cases), whose tabs are
// written as "→".
const examples = (
  createRequire(import.meta.url)('commonmark-spec') as { tests: CommonMarkExample[] }
).tests.map((example) => ({ ...example, markdown: example.markdown.replace(/→/g, '\t') }));

let core: EditorCore | null = null;
let host: HTMLElement | null = null;
afterEach(() => {
  core?.destroy();
  host?.remove();
  core = null;
  host = null;
});

function open(text: string): EditorCore {
  host = document.createElement('div');
  document.body.append(host);
  core = createEditorCore(host, text, editorOptionsForTests());
  const { view } = core;
  ensureSyntaxTree(view.state, view.state.doc.length, 5000);
  view.dispatch({});
  return core;
}

/** Presses a key on the editor's content; true when something took it. */
function press(editor: EditorCore, key: string, modifiers: KeyboardEventInit = {}): boolean {
  const event = new KeyboardEvent('keydown', {
    key,
    ...modifiers,
    bubbles: true,
    cancelable: true,
  });
  editor.view.contentDOM.dispatchEvent(event);
  return event.defaultPrevented;
}

/** Types one character as a person does: the editor's keys first, else the browser's insertion. */
function type(editor: EditorCore, character: string): void {
  if (press(editor, character)) return;
  const { view } = editor;
  const head = view.state.selection.main.head;
  view.dispatch({
    changes: { from: head, insert: character },
    selection: EditorSelection.cursor(head + 1),
    userEvent: 'input.type',
  });
}

const text = (editor: EditorCore) => editor.view.state.doc.toString();

describe('deleting next to a block in preview mode', () => {
  it.each(examples.map((example) => [example.number, example.section, example.markdown]))(
    'gives back CommonMark example %i (%s) after "x" and Backspace at its end',
    (_number, _section, markdown) => {
      const editor = open(markdown);
      press(editor, 'End', { ctrlKey: true });
      type(editor, 'x');
      press(editor, 'Backspace');
      expect(text(editor)).toBe(markdown);
    },
  );

  // Each document with the caret at its end; the key; the text after it.
  it.each([
    ['a row typed under a table', 'intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\nx', 'Backspace', {}],
    ['a rule', 'intro\n\n---', 'Backspace', {}],
    ['a formula', 'intro\n\n$$\nx\n$$', 'Backspace', {}],
    ['a code block', 'intro\n\n```js\nlet a;\n```', 'Backspace', {}],
    ['an image', 'intro\n\n![a](a.png)', 'Backspace', {}],
    ['an HTML block', 'intro\n\n<div>\nhtml\n</div>', 'Backspace', {}],
    [
      'a word typed under a table',
      'intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\nxy',
      'Backspace',
      {
        ctrlKey: true,
      },
    ],
  ])('one key at the end of %s deletes no more than one step', (_name, doc, key, modifiers) => {
    const editor = open(doc);
    editor.view.dispatch({ selection: EditorSelection.cursor(doc.length) });
    press(editor, key, modifiers);
    const after = text(editor);
    expect(doc.startsWith(after)).toBe(true);
    expect(after.length).toBeGreaterThanOrEqual(doc.length - 2);
  });

  it.each([
    ['a formula', '$$\nx\n$$\n\nend'],
    ['front matter', '---\ntitle: x\n---\n\nend'],
    ['a table', '| a |\n|---|\n| 1 |\n\nend'],
  ])('Delete before %s opening the document deletes one character', (_name, doc) => {
    const editor = open(doc);
    editor.view.dispatch({ selection: EditorSelection.cursor(0) });
    press(editor, 'Delete');
    expect(text(editor)).toBe(doc.slice(1));
  });

  it('still deletes a selection over a block with the block', () => {
    const doc = 'intro\n\n---\n\nend';
    const editor = open(doc);
    editor.view.dispatch({ selection: EditorSelection.range(2, doc.length - 1) });
    press(editor, 'Backspace');
    expect(text(editor)).toBe('ind');
  });
});
