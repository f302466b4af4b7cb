// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubLayoutForEditorTests } from './testSupport';

stubLayoutForEditorTests();

/** A fresh copy of the warm-up module (its once-per-page flag unset), with editor creation counted. */
async function freshWarmUp() {
  vi.resetModules();
  const created: HTMLElement[] = [];
  vi.doMock('./editorCore', async (importOriginal) => {
    const real = await importOriginal<typeof import('./editorCore')>();
    return {
      ...real,
      createEditorCore: (...args: Parameters<typeof real.createEditorCore>) => {
        const core = real.createEditorCore(...args);
        created.push(core.view.dom);
        return core;
      },
    };
  });
  const { warmUpEditor } = await import('./editorWarmUp');
  const { onDrawingModuleArrived } = await import('./preview');
  return { warmUpEditor, created, onDrawingModuleArrived };
}

afterEach(() => {
  vi.doUnmock('./editorCore');
  document.body.replaceChildren();
});

// Each case imports the whole editor afresh (a new module graph, so the
// warm-up's once-per-page flag starts unset): seconds on a loaded machine.
describe('editor warm-up', { timeout: 60_000 }, () => {
  it('builds one editor out of sight and leaves the page as it was', async () => {
    const { warmUpEditor, created } = await freshWarmUp();
    const input = document.body.appendChild(document.createElement('input'));
    input.focus();
    const before = document.body.innerHTML;
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);

    warmUpEditor();

    expect(created).toHaveLength(1);
    // Destroyed again: its element left the page with the hidden panel.
    expect(created[0].isConnected).toBe(false);
    expect(document.body.innerHTML).toBe(before);
    expect(document.activeElement).toBe(input);
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it('then loads KaTeX and the highlighter at later idle times, not in its own turn', async () => {
    const { warmUpEditor, onDrawingModuleArrived } = await freshWarmUp();
    const arrivals = vi.fn();
    const stop = onDrawingModuleArrived(arrivals);
    const katexStylesheet = () => document.head.querySelector('style[data-vorlane="katex"]');

    warmUpEditor();
    expect(arrivals).not.toHaveBeenCalled();

    await vi.waitFor(() => expect(arrivals).toHaveBeenCalledTimes(2), { timeout: 30_000 });
    expect(katexStylesheet()).not.toBeNull();
    stop();
    katexStylesheet()?.remove();
  });

  it.each([
    ['a second time', () => undefined, 1],
    [
      'while an editor is already on the page',
      () => {
        const editor = document.body.appendChild(document.createElement('div'));
        editor.className = 'cm-editor';
      },
      0,
    ],
  ])('does nothing %s', async (_name, arrange, expectedFirst) => {
    const { warmUpEditor, created } = await freshWarmUp();
    arrange();
    warmUpEditor();
    expect(created).toHaveLength(expectedFirst);
    warmUpEditor();
    expect(created).toHaveLength(expectedFirst);
  });
});
