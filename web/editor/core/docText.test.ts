import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { docText, noteDocChange, seedDocText } from './docText';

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
