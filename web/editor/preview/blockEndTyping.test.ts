// @vitest-environment jsdom
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setLocale } from '../../base/messages';
import { editorMarkdown } from '../core';
import { stubLayoutForEditorTests } from '../testSupport';
import { blockEndTyping } from './blockEndTyping';
import { previewDecorationsExtension } from './previewField';

stubLayoutForEditorTests();
beforeAll(() => setLocale('en'));

describe('typing at the end of a block widget', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });

  function open(doc: string): EditorView {
    const created = new EditorView({
      state: EditorState.create({
        doc,
        extensions: [
          editorMarkdown(),
          previewDecorationsExtension({ filePath: null, readOnly: false }),
          blockEndTyping(),
        ],
      }),
      parent: document.body,
    });
    ensureSyntaxTree(created.state, created.state.doc.length, 5000);
    created.dispatch({});
    return created;
  }

  /** A character typed as the browser reports typing (its own caret was right). */
  const typed = (editor: EditorView, text: string) => {
    const head = editor.state.selection.main.head;
    editor.dispatch({
      changes: { from: head, insert: text },
      selection: EditorSelection.cursor(head + text.length),
      userEvent: 'input.type',
    });
  };

  const key = (editor: EditorView, key: string) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    editor.contentDOM.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it.each([
    ['a formula ending the document', 'intro\n\n$$\nx\n$$', 'intro\n\n$$\nx\n$$\nZ'],
    [
      'a diagram ending the document',
      'a\n\n```mermaid\ngraph TD\n```',
      'a\n\n```mermaid\ngraph TD\n```\nZ',
    ],
    ['a rule before more text', 'a\n\n---\n\nb', 'a\n\n---\nZ\n\nb'],
  ])('starts a new line after %s when the caret was moved there', (_name, doc, expected) => {
    view = open(doc);
    const end = doc.includes('---\n') ? doc.indexOf('---') + 3 : doc.length;
    view.dispatch({ selection: EditorSelection.cursor(end) });
    expect(key(view, 'Z')).toBe(true);
    expect(view.state.doc.toString()).toBe(expected);
    expect(view.state.selection.main.head).toBe(end + 2);
  });

  it.each([
    ['a rule', 'a\n\n--', ['-', '-'], 'a\n\n----'],
    ['a footnote definition', 'a[^1]\n\n[^1]', [':', ' ', 'n'], 'a[^1]\n\n[^1]: n'],
  ])('goes on the line of %s being typed', (_name, doc, keys, expected) => {
    view = open(doc);
    view.dispatch({ selection: EditorSelection.cursor(doc.length) });
    // The first key makes the line a block; the browser still types it in place.
    typed(view, keys[0]);
    for (const k of keys.slice(1)) key(view, k);
    expect(view.state.doc.toString()).toBe(expected);
  });

  it('leaves keys elsewhere and modified keys to the editor', () => {
    view = open('intro\n\n$$\nx\n$$');
    view.dispatch({ selection: EditorSelection.cursor(2) });
    expect(key(view, 'Z')).toBe(false);
    view.dispatch({ selection: EditorSelection.cursor(view.state.doc.length) });
    expect(key(view, 'Enter')).toBe(false);
    const event = new KeyboardEvent('keydown', {
      key: 'z',
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
    });
    view.contentDOM.dispatchEvent(event);
    expect(view.state.doc.toString()).toBe('intro\n\n$$\nx\n$$');
  });
});
