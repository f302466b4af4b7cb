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
import { typingPauseMs } from './widgets';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  letWidgetPartsTakeFocus,
  stubLayoutForEditorTests,
} from '../testSupport';

stubLayoutForEditorTests();
beforeAll(() => setLocale('en'));
letWidgetPartsTakeFocus();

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
 * Holds the page's frames: `run` lets those waiting (and the ones they ask
 * for) run, `rounds` frames' worth. Timers wait meanwhile too: the keys
 * typed while the frames are held take as long as the machine makes them,
 * and a block's wait for a frame at all must not run out on a loaded one.
 */
function frameHold(): { run(rounds: number): Promise<void> } {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const held: FrameRequestCallback[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    held.push(callback);
    return held.length;
  });
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
  return {
    async run(rounds) {
      for (let frame = 0; frame < rounds; frame++) {
        for (const callback of held.splice(0)) callback(performance.now());
        await Promise.resolve();
      }
    },
  };
}

/** Holds the page's frames (see `frameHold`) until the returned function lets them run, and every frame after. */
function holdFrames(): () => Promise<void> {
  const frames = frameHold();
  return async () => {
    await frames.run(10);
    vi.useRealTimers();
  };
}

/**
 * Makes the clock jump at each reading until the returned function stops
 * it: the parse after a change, which works within a time slice, then stops
 * short, as it does on a loaded machine.
 */
function starveParse(): () => void {
  let now = Date.now();
  const clock = vi.spyOn(Date, 'now').mockImplementation(() => (now += 50));
  return () => clock.mockRestore();
}

/** Lets the parse reach the document's end, as an idle moment of the machine does. */
function finishParse(editor: EditorCore): void {
  ensureSyntaxTree(editor.view.state, editor.view.state.doc.length, 5000);
  editor.view.dispatch({});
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

// A loaded machine: the parse after a write-back stops short of the block
// being typed in, and the keys typed until it gets there must still go
// where the caret was when they were typed. Name; the keys typed; the code
// they make.
const typedMeanwhile = [
  ['characters', 'xy', 'let axy'],
  ['a new line', 'x\ny', 'let ax\ny'],
  ['a key taken back', 'xy\b', 'let ax'],
] as const;

describe('keys typed in code whose write-back leaves the parse short of its block', slow, () => {
  it.each(typedMeanwhile)('land in the code drawn again: %s', async (_name, typed, code) => {
    const editor = open('intro\n\nrest');
    editor.view.dispatch({ selection: EditorSelection.cursor(5) });
    type(editor, '\n```js');
    const frames = frameHold();
    type(editor, '\n');
    await frames.run(3);
    type(editor, 'let a');
    const source = document.activeElement!;
    expect(source.matches('[data-block-source]')).toBe(true);
    // The typing pause writes the code back; the parse stops short of the
    // block, and the preview drops the widget with the code.
    const stopStarving = starveParse();
    try {
      vi.advanceTimersByTime(typingPauseMs);
    } finally {
      stopStarving();
    }
    expect(source.isConnected).toBe(false);
    type(editor, typed);
    expect(editor.view.state.doc.toString()).toBe('intro\n```js\nlet a\n```\n\nrest');
    finishParse(editor);
    await frames.run(3);
    flushSourceWriteBacks(editor.view);
    expect(editor.view.state.doc.toString()).toBe(`intro\n\`\`\`js\n${code}\n\`\`\`\n\nrest`);
  });
});
