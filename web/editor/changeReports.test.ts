// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferredChangeReportLength, flushPendingEditorChanges } from './core';
import { createEditorCore, type EditorCore } from './editorCore';
import { editorOptionsForTests, stubLayoutForEditorTests } from './testSupport';

stubLayoutForEditorTests();

/** An editor in `host` showing `text` whose change reports are pushed onto `reports`. */
function reportingEditor(
  host: HTMLElement,
  text: string,
  mode: 'source' | 'preview',
  reports: string[],
): EditorCore {
  return createEditorCore(
    host,
    text,
    editorOptionsForTests({
      mode,
      tabSize: 2,
      callbacks: {
        onChange: (changed) => reports.push(changed),
        onModeChange: () => undefined,
        onCursorLine: () => undefined,
        onViewportRange: () => undefined,
      },
    }),
  );
}

describe('change reports of large documents', () => {
  let host: HTMLElement;
  let core: EditorCore;
  let reports: string[];
  const big = 'x'.repeat(deferredChangeReportLength) + '\nend';

  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
    reports = [];
    core = reportingEditor(host, big, 'source', reports);
  });
  afterEach(() => {
    core.destroy();
    host.remove();
  });

  const type = (text: string) =>
    core.view.dispatch({ changes: { from: core.view.state.doc.length, insert: text } });

  it('reports once after the frame with the newest text', async () => {
    type('1');
    type('2');
    expect(reports).toEqual([]);
    expect(core.changePending).toBe(true);
    await vi.waitFor(() => expect(reports).toEqual([big + '12']));
    expect(core.changePending).toBe(false);
  });

  it('reports at once for a shortcut key, an explicit flush and on destroy', () => {
    type('a');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }));
    expect(reports).toEqual([big + 'a']);
    type('b');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'c' }));
    expect(reports).toHaveLength(1);
    flushPendingEditorChanges();
    expect(reports[1]).toBe(big + 'ab');
    type('c');
    core.destroy();
    expect(reports[2]).toBe(big + 'abc');
  });
});

describe('change reports of a small document', () => {
  let host: HTMLElement;
  let core: EditorCore;
  let reports: string[];

  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
    reports = [];
    core = reportingEditor(host, 'small text', 'preview', reports);
  });
  afterEach(() => {
    core.destroy();
    host.remove();
  });

  // A key's frame must hold the editor's change alone: a report inside the
  // keystroke redraws the status bar in the same frame, and the window then
  // repaints everything between the typed line and the status bar.
  it.each([
    { edit: 'a typed key', userEvent: 'input.type', insert: '!', afterFrame: true },
    { edit: 'a paste', userEvent: 'input.paste', insert: ' pasted', afterFrame: true },
    { edit: 'a deleted character', userEvent: 'delete.backward', insert: '', afterFrame: true },
    { edit: 'a command', userEvent: undefined, insert: '!', afterFrame: false },
  ])('reports $edit after its frame: $afterFrame', async ({ userEvent, insert, afterFrame }) => {
    const end = core.view.state.doc.length;
    const from = insert === '' ? end - 1 : end;
    core.view.dispatch({ changes: { from, to: end, insert }, userEvent });
    const expected = 'small text'.slice(0, from) + insert;
    expect(reports).toEqual(afterFrame ? [] : [expected]);
    expect(core.changePending).toBe(afterFrame);
    await vi.waitFor(() => expect(reports).toEqual([expected]));
  });

  it('hands a typed key to a shortcut pressed before the frame', () => {
    core.view.dispatch({ changes: { from: 0, insert: '#' }, userEvent: 'input.type' });
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }));
    expect(reports).toEqual(['#small text']);
  });
});
