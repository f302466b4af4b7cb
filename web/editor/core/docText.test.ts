// @vitest-environment jsdom
import { EditorState } from '@codemirror/state';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { stubLayoutForEditorTests } from '../testSupport';
import { docText, noteDocChange, seedDocText } from './docText';
import { createEditorCore, deferredChangeReportLength, type EditorCore } from './editorCore';
import { flushPendingEditorChanges } from './pendingReports';

stubLayoutForEditorTests();

describe('docText', () => {
  it('derives later versions from a known string through chains of changes', () => {
    let state = EditorState.create({ doc: 'hello world\nsecond line' });
    seedDocText(state.doc, 'hello world\nsecond line');
    const edits = [
      { from: 0, to: 5, insert: 'HELLO' },
      { from: 12, insert: '>> ' },
      { from: 3, to: 20, insert: '' },
      { from: 0, insert: 'a\nb\n' },
    ];
    for (const changes of edits) {
      const tr = state.update({ changes });
      noteDocChange(state.doc, tr.state.doc, tr.changes);
      state = tr.state;
    }
    expect(docText(state.doc)).toBe(state.doc.toString());
  });

  it('stays exact over many scattered edits read one by one', () => {
    const initial = Array.from({ length: 200 }, (_, i) => `line ${i}`).join('\n');
    let state = EditorState.create({ doc: initial });
    seedDocText(state.doc, initial);
    for (let i = 0; i < 80; i += 1) {
      const at = (i * 7919) % state.doc.length;
      const tr = state.update({
        changes:
          i % 3 === 2
            ? { from: at, to: Math.min(at + 3, state.doc.length) }
            : { from: at, insert: `[${i}]` },
      });
      noteDocChange(state.doc, tr.state.doc, tr.changes);
      state = tr.state;
      expect(docText(state.doc), `after edit ${i}`).toBe(state.doc.toString());
    }
  });

  it('joins the lines when no earlier string is known', () => {
    const state = EditorState.create({ doc: 'a\r\nb' });
    expect(docText(state.doc)).toBe('a\nb');
  });

  it('does not seed a text that differs from the document', () => {
    const state = EditorState.create({ doc: 'a\r\nb' });
    seedDocText(state.doc, 'a\r\nb');
    expect(docText(state.doc)).toBe('a\nb');
  });
});

describe('change reports of large documents', () => {
  let host: HTMLElement;
  let core: EditorCore;
  let reports: string[];
  const big = 'x'.repeat(deferredChangeReportLength) + '\nend';

  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
    reports = [];
    core = createEditorCore(host, big, {
      mode: 'source',
      filePath: null,
      typewriter: false,
      lineNumbers: false,
      wordWrap: true,
      tabSize: 2,
      spellCheck: false,
      readOnly: false,
      callbacks: {
        onChange: (text) => reports.push(text),
        onModeChange: () => undefined,
        onCursorLine: () => undefined,
        onViewportRange: () => undefined,
      },
    });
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
    await new Promise((resolve) => setTimeout(resolve, 60));
    expect(reports).toEqual([big + '12']);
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
