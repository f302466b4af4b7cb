// @vitest-environment jsdom
import { Compartment, EditorState } from '@codemirror/state';
import { drawSelection, EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubLayoutForEditorTests } from './layoutStub';
import { caretBlinkHalfMs, caretRest, caretRestMs } from './caretRest';

stubLayoutForEditorTests();

describe('caret rest', () => {
  let view: EditorView;
  const layer = () => view.scrollDOM.querySelector<HTMLElement>('.cm-cursorLayer')!;
  const shown = () => layer().style.visibility !== 'hidden';
  /** Whether the caret was shown at each half blink over `halves` half blinks from now. */
  const watch = (halves: number) =>
    Array.from({ length: halves }, () => {
      vi.advanceTimersByTime(caretBlinkHalfMs);
      return shown();
    });

  beforeEach(() => {
    vi.useFakeTimers();
    view = new EditorView({
      state: EditorState.create({ doc: 'one\ntwo', extensions: [drawSelection(), caretRest] }),
      parent: document.body,
    });
    view.focus();
    // The editor reports a focus change a moment after the DOM's event.
    vi.advanceTimersByTime(20);
  });
  afterEach(() => {
    view.destroy();
    vi.useRealTimers();
  });

  it('blinks while focused until the rest has passed, then stands still shown', () => {
    expect(view.hasFocus).toBe(true);
    expect(shown()).toBe(true);
    expect(watch(4)).toEqual([false, true, false, true]);
    vi.advanceTimersByTime(caretRestMs - 20 - 4 * caretBlinkHalfMs);
    expect(shown()).toBe(true);
    expect(watch(6)).toEqual([true, true, true, true, true, true]);
  });

  it.each([
    ['a caret move', () => view.dispatch({ selection: { anchor: 2 } })],
    ['typing', () => view.dispatch({ changes: { from: 0, insert: 'x' } })],
  ])(
    'after %s shows the caret at once, blinks again and rests a full period later',
    (_name, act) => {
      vi.advanceTimersByTime(caretBlinkHalfMs + 10);
      expect(shown()).toBe(false);
      act();
      expect(shown()).toBe(true);
      expect(watch(2)).toEqual([false, true]);
      // 1 s before the rest: still blinking (hidden in this half).
      vi.advanceTimersByTime(caretRestMs - 1000 - 2 * caretBlinkHalfMs);
      expect(shown()).toBe(false);
      vi.advanceTimersByTime(1000);
      expect(shown()).toBe(true);
      expect(watch(4)).toEqual([true, true, true, true]);
    },
  );

  it('does not blink without focus, and shows the caret when focus goes', () => {
    vi.advanceTimersByTime(caretBlinkHalfMs + 10);
    expect(shown()).toBe(false);
    view.contentDOM.blur();
    vi.advanceTimersByTime(20);
    expect(view.hasFocus).toBe(false);
    expect(shown()).toBe(true);
    expect(watch(4)).toEqual([true, true, true, true]);
  });

  it('does not blink in a read-only text, and blinks once it takes typing again', () => {
    const editable = new Compartment();
    view.setState(
      EditorState.create({
        doc: 'one',
        extensions: [drawSelection(), caretRest, editable.of(EditorView.editable.of(false))],
      }),
    );
    view.focus();
    vi.advanceTimersByTime(20);
    expect(view.hasFocus).toBe(true);
    expect(watch(4)).toEqual([true, true, true, true]);
    view.dispatch({ effects: editable.reconfigure(EditorView.editable.of(true)) });
    expect(watch(2)).toEqual([false, true]);
  });

  it('leaves no timer behind when the editor goes', () => {
    view.destroy();
    vi.runOnlyPendingTimers();
    expect(vi.getTimerCount()).toBe(0);
    view = new EditorView({ parent: document.body });
  });

  it("turns the editor's own CSS blink off", () => {
    const rules = [...document.querySelectorAll('style')]
      .map((style) => style.textContent)
      .join('\n');
    expect(rules).toMatch(/\.cm-cursorLayer\s*\{[^}]*animation:\s*none !important/);
  });
});
