// @vitest-environment jsdom
// Enter on an opening fence typed in preview mode enters the new code block
// on a later frame. Keys typed before that frame (a fast typist, a loaded
// machine that draws no frame between keys) must reach the block's code, in
// order, as if typed after it was entered; and the keys after a closing
// fence typed among them land after the block. Driven through the whole
// editor, keys pressed on whatever has the focus, while frames are held.
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection } from '@codemirror/state';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { flushSourceWriteBacks } from '../blocks';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  stubLayoutForEditorTests,
} from '../testSupport';

stubLayoutForEditorTests();
beforeAll(() => setLocale('en'));

let core: EditorCore | null = null;
let host: HTMLElement | null = null;
afterEach(() => {
  core?.destroy();
  host?.remove();
  core = null;
  host = null;
  vi.unstubAllGlobals();
});

function open(text: string): EditorCore {
  host = document.createElement('div');
  document.body.append(host);
  core = createEditorCore(host, text, editorOptionsForTests());
  const { view } = core;
  ensureSyntaxTree(view.state, view.state.doc.length, 5000);
  view.dispatch({});
  view.focus();
  return core;
}

/** Presses a key on whatever has the focus; true when something took it. */
function press(key: string): boolean {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event.defaultPrevented;
}

/**
 * Types `text` key by key as a person does: each key first, else the
 * browser's insertion where the focus is (the editor's text, or a source).
 */
function type(editor: EditorCore, text: string): void {
  const { view } = editor;
  for (const character of text) {
    const key = character === '\n' ? 'Enter' : character;
    if (press(key)) continue;
    const active = document.activeElement;
    if (active instanceof HTMLElement && active.matches('[data-block-source]')) {
      const selection = document.getSelection()!;
      const range = selection.getRangeAt(0);
      range.deleteContents();
      const node = document.createTextNode(character);
      range.insertNode(node);
      range.setStartAfter(node);
      range.collapse(true);
      selection.removeAllRanges();
      selection.addRange(range);
      active.dispatchEvent(new Event('input', { bubbles: true }));
      continue;
    }
    const head = view.state.selection.main.head;
    view.dispatch({
      changes: { from: head, insert: character },
      selection: EditorSelection.cursor(head + 1),
      userEvent: 'input.type',
    });
  }
}

/** Holds the page's frames until the returned function lets them run (and every frame after). */
function holdFrames(): () => Promise<void> {
  const held: FrameRequestCallback[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    held.push(callback);
    return held.length;
  });
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
  return async () => {
    for (let frame = 0; frame < 10; frame++) {
      // jsdom lets no editable element without a tab index take the focus;
      // the browser lets a source take it.
      for (const source of host!.querySelectorAll<HTMLElement>('[data-block-source]'))
        source.tabIndex = -1;
      for (const callback of held.splice(0)) callback(performance.now());
      await Promise.resolve();
    }
  };
}

describe('keys typed before a fence closed by Enter has entered its block', () => {
  it.each([
    ['code', 'let a', 'intro\n```js\nlet a\n```\n\nrest'],
    ['two lines of code', 'let a\nb', 'intro\n```js\nlet a\nb\n```\n\nrest'],
    [
      'code, a closing fence and a line after it',
      'let a\n```\nafter',
      'intro\n```js\nlet a\n```\nafter\n\nrest',
    ],
  ])('land in the block: %s', async (_name, typed, expected) => {
    const editor = open('intro\n\nrest');
    editor.view.dispatch({ selection: EditorSelection.cursor(5) });
    type(editor, '\n```js');
    const releaseFrames = holdFrames();
    type(editor, '\n');
    expect(editor.view.state.doc.toString()).toBe('intro\n```js\n```\n\nrest');
    type(editor, typed);
    // Nothing lands after the block while the block waits for its frame.
    expect(editor.view.state.doc.toString()).toBe('intro\n```js\n```\n\nrest');
    await releaseFrames();
    flushSourceWriteBacks(editor.view);
    expect(editor.view.state.doc.toString()).toBe(expected);
  });
});
