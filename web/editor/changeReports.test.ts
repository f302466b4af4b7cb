// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPendingEditorChanges } from './core';
import { createEditorCore, deferredChangeReportLength, type EditorCore } from './editorCore';
import { editorOptionsForTests, stubLayoutForEditorTests } from './testSupport';

stubLayoutForEditorTests();

describe('change reports of large documents', () => {
  let host: HTMLElement;
  let core: EditorCore;
  let reports: string[];
  const big = 'x'.repeat(deferredChangeReportLength) + '\nend';

  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
    reports = [];
    core = createEditorCore(
      host,
      big,
      editorOptionsForTests({
        mode: 'source',
        tabSize: 2,
        callbacks: {
          onChange: (text) => reports.push(text),
          onModeChange: () => undefined,
          onCursorLine: () => undefined,
          onViewportRange: () => undefined,
        },
      }),
    );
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
