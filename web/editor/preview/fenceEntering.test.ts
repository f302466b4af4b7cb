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
  vi.useRealTimers();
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
 * Types `text` key by key ("\n" Enter, "\b" Backspace) as a person does: each key first, else the
 * browser's insertion where the focus is (the editor's text, or a source).
 */
function type(editor: EditorCore, text: string): void {
  const { view } = editor;
  for (const character of text) {
    const key = character === '\n' ? 'Enter' : character === '\b' ? 'Backspace' : character;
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

/**
 * Holds the page's frames until the returned function lets them run (and
 * every frame after). Timers wait meanwhile too: the keys typed while the
 * frames are held take as long as the machine makes them, and a block's
 * wait for a frame at all must not run out on a loaded one.
 */
function holdFrames(): () => Promise<void> {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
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
    vi.useRealTimers();
  };
}

// Whole editors, typed key by key: seconds each on a loaded machine.
const slow = { timeout: 60_000 };

describe('keys typed before a fence closed by Enter has entered its block', slow, () => {
  it.each([
    ['code', 'let a', 'intro\n```js\nlet a\n```\n\nrest'],
    ['two lines of code', 'let a\nb', 'intro\n```js\nlet a\nb\n```\n\nrest'],
    ['code with a key taken back', 'let ab\bc', 'intro\n```js\nlet ac\n```\n\nrest'],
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

// On a loaded machine the parse after a change stops at its time limit: the
// write of a block whose code a key leaves can leave the parse short of the
// block, and the preview drops the widget (and the code that had the focus)
// until the parse gets there. Here the clock jumps at each reading during
// that key, and the parse's later slices wait. The key must still put the
// caret after the block, where the keys that follow go. Name; typed in the
// code; the key that leaves it; the document after "after" is typed.
describe('a key leaving the code of a block the parse then stops short of', slow, () => {
  it.each([
    ['a closing fence and Enter', 'let a\n```', 'Enter', {}, 'let a\n```\nafter\n\nrest'],
    ['Ctrl+Enter', 'let a', 'Enter', { ctrlKey: true }, 'let a\n```\nafter\nrest'],
    ['Escape', 'let a', 'Escape', {}, 'let a\n```\nafter\nrest'],
  ])('puts the caret after the block: %s', async (_name, code, key, init, expected) => {
    const editor = open('intro\n\nrest');
    editor.view.dispatch({ selection: EditorSelection.cursor(5) });
    type(editor, '\n```js');
    const releaseFrames = holdFrames();
    type(editor, '\n');
    await releaseFrames();
    type(editor, code);
    const source = document.activeElement!;
    expect(source.matches('[data-block-source]')).toBe(true);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      let now = Date.now();
      const clock = vi.spyOn(Date, 'now').mockImplementation(() => (now += 50));
      source.dispatchEvent(
        new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }),
      );
      clock.mockRestore();
      // The parse stopped short: the widget went, with the code.
      expect(source.isConnected).toBe(false);
      expect(document.activeElement).toBe(editor.view.contentDOM);
      type(editor, 'after');
      expect(editor.view.state.doc.toString()).toBe(`intro\n\`\`\`js\n${expected}`);
    } finally {
      vi.useRealTimers();
    }
  });
});

// The same short parse, from the window's shortcut flush: a Ctrl key in the
// code first writes the waiting code back, and when that write makes the
// widget go the key's own handler meets a source no longer on the page. The
// key must act on the code once its block is drawn again, and typing goes on
// there. The code is written in two steps a second apart (two undo steps).
// Name; the key; the code after "P" is typed.
describe('a shortcut in the code of a block its write-back leaves the parse short of', slow, () => {
  it.each([
    ['Ctrl+Home', 'Home', 'Plet a\nb'],
    ['Ctrl+End', 'End', 'let a\nbP'],
    ['Ctrl+Z', 'z', 'let aP'],
  ])('acts in the code drawn again: %s', async (_name, key, code) => {
    const editor = open('intro\n\nrest');
    editor.view.dispatch({ selection: EditorSelection.cursor(5) });
    type(editor, '\n```js');
    const releaseFrames = holdFrames();
    type(editor, '\n');
    await releaseFrames();
    let now = Date.now();
    const clock = vi.spyOn(Date, 'now').mockImplementation(() => now);
    type(editor, 'let a');
    flushSourceWriteBacks(editor.view);
    now += 1000;
    type(editor, '\nb');
    const source = document.activeElement!;
    expect(source.matches('[data-block-source]')).toBe(true);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      clock.mockImplementation(() => (now += 50));
      source.dispatchEvent(
        new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true }),
      );
      clock.mockRestore();
      // The parse stopped short: the widget went, with the code.
      expect(source.isConnected).toBe(false);
      // The parse gets to the block while the machine is idle; a frame follows.
      ensureSyntaxTree(editor.view.state, editor.view.state.doc.length, 5000);
      editor.view.dispatch({});
      await releaseFrames();
      expect(document.activeElement?.matches('[data-block-source]')).toBe(true);
      type(editor, 'P');
      flushSourceWriteBacks(editor.view);
      expect(editor.view.state.doc.toString()).toBe(`intro\n\`\`\`js\n${code}\n\`\`\`\n\nrest`);
    } finally {
      clock.mockRestore();
      vi.useRealTimers();
    }
  });
});
