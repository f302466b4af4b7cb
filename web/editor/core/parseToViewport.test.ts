// @vitest-environment jsdom
import { syntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubLayoutForEditorTests } from './layoutStub';
import { editorMarkdown } from './markdownSupport';
import { parseToViewport, viewportParsed } from './parseToViewport';

stubLayoutForEditorTests();

/** About `size` characters of sections, then a last heading and line. */
function largeDocument(size: number): string {
  const parts: string[] = [];
  let length = 0;
  for (let n = 1; length < size; n++) {
    const part = `## Section ${n}\n\nSome *text* with $x_${n}$ and a [link](https://e.com/${n}).\n\n- item ${n}\n- item b\n\n`;
    parts.push(part);
    length += part.length;
  }
  return parts.join('') + '# Last heading\n\nfinal line\n';
}

describe('parsing the viewport', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it.each([
    ['with its budget spent', true],
    ['with time to spare', false],
  ])(
    'reaches the text jumped to at the end of a large document, the parse worker %s',
    { timeout: 60_000 },
    async (_, busy) => {
      // No frames: the view keeps the viewport the jump gave it (without
      // layout, measuring would move it back to the top).
      vi.stubGlobal('requestAnimationFrame', () => 0);
      vi.stubGlobal('cancelAnimationFrame', () => {});
      // A machine so busy that every clock reading is a second later: the
      // library's worker spends its whole budget on its first slice.
      if (busy) {
        const start = Date.now();
        let readings = 0;
        vi.spyOn(Date, 'now').mockImplementation(() => start + 1000 * ++readings);
      }
      const doc = largeDocument(600_000);
      const parent = document.createElement('div');
      document.body.appendChild(parent);
      view = new EditorView({
        state: EditorState.create({ doc, extensions: [editorMarkdown(), parseToViewport] }),
        parent,
      });
      view.dispatch({
        selection: { anchor: doc.length },
        effects: EditorView.scrollIntoView(doc.length),
      });
      const shown = view;
      const lastHeading = () => {
        const node = syntaxTree(shown.state).resolveInner(doc.indexOf('# Last'), 1);
        return node.name === 'HeaderMark' ? node.parent?.name : node.name;
      };
      // Waits on the parse, a bounded number of turns of the page's tasks.
      for (let turn = 0; turn < 2000 && !viewportParsed(shown); turn++)
        await new Promise((resolve) => setTimeout(resolve, 1));
      expect(viewportParsed(shown)).toBe(true);
      expect(lastHeading()).toBe('ATXHeading1');
    },
  );
});
