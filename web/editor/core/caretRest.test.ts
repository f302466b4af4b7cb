import { EditorState } from '@codemirror/state';
import { drawSelection, EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubLayoutForEditorTests } from '../testSupport';
import { caretRest, caretRestMs } from './caretRest';

stubLayoutForEditorTests();

describe('caret rest', () => {
  let view: EditorView;
  const layer = () => view.scrollDOM.querySelector<HTMLElement>('.cm-cursorLayer')!;

  beforeEach(() => {
    vi.useFakeTimers();
    view = new EditorView({
      state: EditorState.create({ doc: 'one\ntwo', extensions: [drawSelection(), caretRest] }),
      parent: document.body,
    });
  });
  afterEach(() => {
    view.destroy();
    vi.useRealTimers();
  });

  it('keeps the caret blinking until the rest has passed, then stops it', () => {
    vi.advanceTimersByTime(caretRestMs - 1);
    expect(layer().style.animationName).not.toBe('none');
    vi.advanceTimersByTime(1);
    expect(layer().style.animationName).toBe('none');
  });

  it.each([
    ['a caret move', () => view.dispatch({ selection: { anchor: 2 } })],
    ['typing', () => view.dispatch({ changes: { from: 0, insert: 'x' } })],
  ])('blinks again after %s and rests a full period later', (_name, act) => {
    vi.advanceTimersByTime(caretRestMs);
    act();
    expect(layer().style.animationName).toMatch(/^cm-blink2?$/);
    vi.advanceTimersByTime(caretRestMs - 1);
    expect(layer().style.animationName).not.toBe('none');
    vi.advanceTimersByTime(1);
    expect(layer().style.animationName).toBe('none');
  });

  it('leaves no timer behind when the editor goes', () => {
    view.destroy();
    expect(vi.getTimerCount()).toBe(0);
    view = new EditorView({ parent: document.body });
  });
});
