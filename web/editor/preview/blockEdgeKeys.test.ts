// @vitest-environment jsdom
// Keys at the edges of the preview's blocks. Backspace under a code block,
// a formula or a diagram, and Delete above one: the key enters the block
// (after deleting an empty line the caret stood on) and never joins the
// text to a fence, so what is typed next lands in the block's code. Enter
// at either end of a link definition's source: a line is added on that side
// and what is typed next lands on it. Driven through the whole editor, keys
// pressed on whatever has the focus.
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection } from '@codemirror/state';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { flushSourceWriteBacks, focusBlock, insertIntoSource } from '../blocks';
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
});

/** The page's frames, run when the test says so. */
let frames: FrameRequestCallback[] = [];

function open(text: string, caret: number, mode: 'preview' | 'source' = 'preview'): EditorCore {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    frames.push(callback);
    return frames.length;
  });
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
  host = document.createElement('div');
  document.body.append(host);
  core = createEditorCore(host, text, editorOptionsForTests({ mode }));
  const { view } = core;
  ensureSyntaxTree(view.state, view.state.doc.length, 5000);
  view.dispatch({ selection: EditorSelection.cursor(caret) });
  view.focus();
  return core;
}

function runFrames(): void {
  for (let round = 0; round < 5; round++) for (const callback of frames.splice(0)) callback(0);
}

/** Presses a key on whatever has the focus; true when something took it. */
function press(key: string): boolean {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event.defaultPrevented;
}

/**
 * Types one character ("\n" Enter) where the focus is, as the browser does
 * for a key no handler took: into a block's source, else the editor's text.
 */
function type(editor: EditorCore, character: string): void {
  if (press(character === '\n' ? 'Enter' : character)) return;
  const active = document.activeElement;
  if (active instanceof HTMLElement && active.matches('[data-block-source]')) {
    insertIntoSource(active, character);
    active.dispatchEvent(new Event('input', { bubbles: true }));
    return;
  }
  const { view } = editor;
  const head = view.state.selection.main.head;
  view.dispatch({
    changes: { from: head, insert: character },
    selection: EditorSelection.cursor(head + 1),
    userEvent: 'input.type',
  });
}

const text = (editor: EditorCore) => editor.view.state.doc.toString();

// Each block: its Markdown, then the same with "Q" typed at the end and at the start of its code.
const blocks = [
  ['a code block', '```js\nlet a\n```', '```js\nlet aQ\n```', '```js\nQlet a\n```'],
  ['a formula', '$$\nx\n$$', '$$\nxQ\n$$', '$$\nQx\n$$'],
  ['a diagram', '```mermaid\ngraph TD\n```', '```mermaid\ngraph TDQ\n```', '```mermaid\nQgraph TD\n```'],
] as const; // prettier-ignore

describe('Backspace under a fenced block in preview mode', () => {
  // How the text below the block starts; where the caret stands (after the block's Markdown);
  // what stays between the block and "Next" once Backspace is pressed.
  const places = [
    ['right under the block', '\nNext', 1, '\nNext'],
    ['a blank line under the block', '\n\nNext', 2, '\n\nNext'],
    ['on the blank line under the block', '\n\nNext', 1, '\nNext'],
  ] as const;
  const cases = blocks.flatMap(([name, block, typedAtEnd]) =>
    places.map(
      ([place, below, caret, left]) =>
        [name, place, block, below, caret, left, typedAtEnd] as const,
    ),
  );
  it.each(cases)(
    '%s, %s: enters the block at its end, and the next key types there',
    (_name, _place, block, below, caret, left, typedAtEnd) => {
      const before = `intro\n\n${block}`;
      const editor = open(`${before}${below}\n`, before.length + caret);
      expect(press('Backspace')).toBe(true);
      expect(text(editor)).toBe(`${before}${left}\n`);
      runFrames();
      expect(document.activeElement?.matches('[data-block-source]')).toBe(true);
      type(editor, 'Q');
      flushSourceWriteBacks(editor.view);
      expect(text(editor)).toBe(`intro\n\n${typedAtEnd}${left}\n`);
    },
  );

  it('keeps the ordinary key in source mode', () => {
    const before = 'intro\n\n```js\nlet a\n```';
    const editor = open(`${before}\nNext\n`, before.length + 1, 'source');
    press('Backspace');
    expect(text(editor)).toBe(`${before}Next\n`);
  });
});

describe('Delete above a fenced block in preview mode', () => {
  const gaps = [
    ['right above the block', '\n'],
    ['a blank line above the block', '\n\n'],
  ] as const;
  const cases = blocks.flatMap(([name, block, , typedAtStart]) =>
    gaps.map(([place, gap]) => [name, place, block, gap, typedAtStart] as const),
  );
  it.each(cases)(
    '%s, %s: enters the block at its start, and the next key types there',
    (_name, _place, block, gap, typedAtStart) => {
      const editor = open(`intro${gap}${block}\n\nend\n`, 'intro'.length);
      expect(press('Delete')).toBe(true);
      expect(document.activeElement?.matches('[data-block-source]')).toBe(true);
      type(editor, 'Q');
      flushSourceWriteBacks(editor.view);
      expect(text(editor)).toBe(`intro${gap}${typedAtStart}\n\nend\n`);
    },
  );
});

describe('Enter in the source of a link definition', () => {
  const definition = '[x]: http://example.com';
  // Where the caret stands in the source; the text around the definition;
  // the document after Enter, "Q" and a frame.
  it.each([
    ['at its start', 'start', ['para\n\n', '\n\nend'], 'para\n\nQ\n[x]: http://example.com\n\nend'],
    ['at its end', 'end', ['para\n\n', '\n\nend'], 'para\n\n[x]: http://example.com\nQ\n\nend'],
    [
      'at its start, above another definition',
      'start',
      ['para\n\n', '\n[y]: http://example.com/y\n\nend'],
      'para\n\nQ\n[x]: http://example.com\n[y]: http://example.com/y\n\nend',
    ],
    [
      'at its end, above another definition',
      'end',
      ['para\n\n', '\n[y]: http://example.com/y\n\nend'],
      'para\n\n[x]: http://example.com\nQ\n[y]: http://example.com/y\n\nend',
    ],
  ] as const)(
    '%s adds a line there, where the next key lands',
    (_name, at, [before, after], expected) => {
      const editor = open(`${before}${definition}${after}`, 0);
      const root = host!.querySelector<HTMLElement>('.md-metadata-widget')!;
      focusBlock(editor.view, root, at);
      expect(document.activeElement?.matches('[data-block-source]')).toBe(true);
      type(editor, '\n');
      runFrames();
      type(editor, 'Q');
      runFrames();
      flushSourceWriteBacks(editor.view);
      expect(text(editor)).toBe(expected);
    },
  );
});
