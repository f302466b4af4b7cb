// @vitest-environment jsdom
import { EditorState } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { afterEach, describe, expect, it } from 'vitest';
import { formattingKeymap, formattingKeys } from './keymap';

// Key presses as a Linux keyboard sends them (Ctrl is "Mod"): with Shift the
// key is the shifted character, so the binding is found by the key code.
const cases: [binding: string, init: KeyboardEventInit & { keyCode: number }, action: string][] = [
  ['Mod-z', { key: 'z', keyCode: 90 }, 'undo'],
  ['Mod-y', { key: 'y', keyCode: 89 }, 'redo'],
  ['Mod-Shift-z', { key: 'Z', keyCode: 90, shiftKey: true }, 'redo'],
  ['Mod-Shift-v', { key: 'V', keyCode: 86, shiftKey: true }, 'pastePlain'],
  ['Mod-b', { key: 'b', keyCode: 66 }, 'bold'],
  ['Mod-i', { key: 'i', keyCode: 73 }, 'italic'],
  ['Mod-k', { key: 'k', keyCode: 75 }, 'link'],
  ['Mod-f', { key: 'f', keyCode: 70 }, 'find'],
  ['Mod-h', { key: 'h', keyCode: 72 }, 'findReplace'],
  ['Mod-1', { key: '1', keyCode: 49 }, 'heading1'],
  ['Mod-2', { key: '2', keyCode: 50 }, 'heading2'],
  ['Mod-3', { key: '3', keyCode: 51 }, 'heading3'],
  ['Mod-4', { key: '4', keyCode: 52 }, 'heading4'],
  ['Mod-5', { key: '5', keyCode: 53 }, 'heading5'],
  ['Mod-6', { key: '6', keyCode: 54 }, 'heading6'],
  ['Mod-0', { key: '0', keyCode: 48 }, 'paragraph'],
  ['Mod-Shift-8', { key: '*', keyCode: 56, shiftKey: true }, 'bulletList'],
  ['Mod-Shift-7', { key: '&', keyCode: 55, shiftKey: true }, 'orderedList'],
  ['Mod-Shift-x', { key: 'X', keyCode: 88, shiftKey: true }, 'taskList'],
  ['Mod-Shift-q', { key: 'Q', keyCode: 81, shiftKey: true }, 'blockquote'],
  ['Mod-Shift-k', { key: 'K', keyCode: 75, shiftKey: true }, 'codeBlock'],
  ['Mod-Shift-m', { key: 'M', keyCode: 77, shiftKey: true }, 'mathBlock'],
  ['Mod-Shift-i', { key: 'I', keyCode: 73, shiftKey: true }, 'image'],
  ['Mod-Shift-`', { key: '~', keyCode: 192, shiftKey: true }, 'inlineCode'],
  ['Mod-t', { key: 't', keyCode: 84 }, 'table'],
];

describe('formatting keymap', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });

  /**
   * Presses the key in an editor holding only the formatting keymap, whose
   * actions answer `answer`; answers the actions run and the event.
   */
  function press(init: KeyboardEventInit & { keyCode: number }, answer = true) {
    const ran: string[] = [];
    view = new EditorView({
      state: EditorState.create({
        extensions: keymap.of(
          formattingKeymap((_view, action) => {
            ran.push(action);
            return answer;
          }),
        ),
      }),
      parent: document.body,
    });
    const event = new KeyboardEvent('keydown', {
      ctrlKey: true,
      bubbles: true,
      cancelable: true,
      ...init,
    });
    // jsdom leaves the legacy key code out of the event's init.
    Object.defineProperty(event, 'keyCode', { value: init.keyCode });
    view.contentDOM.dispatchEvent(event);
    return { ran, event };
  }

  it('the table below covers every formatting key', () => {
    expect(cases.map(([binding]) => binding).sort()).toEqual(
      formattingKeys.map(({ key }) => key).sort(),
    );
  });

  it.each(cases)('%s runs its action and keeps the key from the page', (_binding, init, action) => {
    const { ran, event } = press(init);
    expect(ran).toEqual([action]);
    expect(event.defaultPrevented).toBe(true);
  });

  it('keeps the key from the page also when the action declines', () => {
    const { ran, event } = press({ key: 'b', keyCode: 66 }, false);
    expect(ran).toEqual(['bold']);
    expect(event.defaultPrevented).toBe(true);
  });

  it.each([
    ['the macOS find-and-replace key, off macOS', { key: 'f', keyCode: 70, altKey: true }],
    ['a letter without a binding', { key: 'e', keyCode: 69 }],
    ['a bound letter without Ctrl', { key: 'b', keyCode: 66, ctrlKey: false }],
  ])('%s runs nothing', (_name, init) => {
    const { ran, event } = press(init);
    expect(ran).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });
});
