// @vitest-environment jsdom
// A change of the interface language redraws the texts of the widgets drawn
// before it: code-block labels, the action strip of formulas and diagrams,
// their messages, the image hint and the table toolbar's titles and menu;
// both ways.
import { ensureSyntaxTree } from '@codemirror/language';
import { afterEach, describe, expect, it } from 'vitest';
import { setLocale, type Locale } from '../../base/messages';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  stubLayoutForEditorTests,
} from '../testSupport';

stubLayoutForEditorTests();

const doc = [
  'Inline $y^2$ here.',
  '',
  '```',
  'plain',
  '```',
  '',
  '$$',
  'x^2',
  '$$',
  '',
  '$$',
  '$$',
  '',
  '```mermaid',
  '```',
  '',
  '![dot](dot.png)',
  '',
  '| a | b |',
  '| --- | --- |',
  '| 1 | 2 |',
  '',
  'end',
].join('\n');

let core: EditorCore | null = null;
let host: HTMLElement | null = null;
afterEach(() => {
  core?.destroy();
  host?.remove();
  core = host = null;
});

function open(): EditorCore {
  host = document.createElement('div');
  document.body.append(host);
  core = createEditorCore(host, doc, editorOptionsForTests());
  ensureSyntaxTree(core.view.state, core.view.state.doc.length, 5000);
  core.view.dispatch({});
  return core;
}

/** The language-dependent texts of the drawn widgets. */
function texts(editor: EditorCore) {
  const content = editor.view.contentDOM;
  const all = (selector: string, read: (e: HTMLElement) => string | null) =>
    [...content.querySelectorAll<HTMLElement>(selector)].map(read);
  return {
    copy: all('.md-codeblock-copy', (e) => e.textContent),
    label: all('.md-codeblock-language-label', (e) => e.textContent),
    plainOption: all('.md-codeblock-lang option[value=""]', (e) => e.textContent),
    picker: all('.md-codeblock-lang', (e) => e.getAttribute('aria-label')),
    strip: all('.md-visual-actions button', (e) => `${e.textContent}|${e.title}`),
    inlineHost: all('.md-visual-inline-host', (e) => e.getAttribute('aria-label')),
    emptyFormula: all('.md-math-render.md-math-empty', (e) => e.textContent),
    emptyDiagram: all('.md-mermaid-inner', (e) => e.textContent),
    imageHint: all('.md-image-path-hint', (e) => e.textContent),
    tableToolbar: all('.md-table-toolbar button', (e) => `${e.textContent}|${e.title}`),
  };
}

describe('widgets after a change of the interface language', () => {
  it.each<[Locale, Locale]>([
    ['en', 'zh'],
    ['zh', 'en'],
  ])(
    'drawn in %s, show %s after the refresh',
    (first, second) => {
      setLocale(second);
      const expected = texts(open());
      core?.destroy();
      host?.remove();
      setLocale(first);
      const editor = open();
      expect(texts(editor)).not.toEqual(expected);
      setLocale(second);
      editor.refreshPreview();
      expect(texts(editor)).toEqual(expected);
      // Two editors with every kind of widget: seconds on a busy machine.
    },
    20_000,
  );
});
