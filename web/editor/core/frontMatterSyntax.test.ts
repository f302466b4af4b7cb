// @vitest-environment jsdom
import { ensureSyntaxTree, syntaxHighlighting } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { highlightTree } from '@lezer/highlight';
import { afterEach, describe, expect, it } from 'vitest';
import { generateMarkdown } from '../../../bench/editor/generate';
import { stubLayoutForEditorTests } from './layoutStub';
import { chunkedParseMinLength } from './chunkedParser';
import { editorHighlightStyle } from './highlightStyle';
import { editorMarkdown } from './markdownSupport';

stubLayoutForEditorTests();

const extensions = editorMarkdown();

function parsed(state: EditorState): EditorState {
  ensureSyntaxTree(state, state.doc.length, 1e9);
  return state;
}

/** The highlight classes on each line of the document (every class of every span on it). */
function lineClasses(state: EditorState): string[][] {
  const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
  const classes: Set<string>[] = Array.from({ length: state.doc.lines }, () => new Set());
  highlightTree(tree, editorHighlightStyle, (from, to, names) => {
    const first = state.doc.lineAt(from).number;
    const last = state.doc.lineAt(Math.max(from, to - 1)).number;
    for (let line = first; line <= last; line += 1) {
      for (const name of names.split(' ')) classes[line - 1].add(name);
    }
  });
  return classes.map((set) => [...set].sort());
}

/** The document's top-level nodes as "Name from-to". */
function topLevel(state: EditorState): string[] {
  const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
  const nodes: string[] = [];
  for (let node = tree.topNode.firstChild; node; node = node.nextSibling)
    nodes.push(`${node.name} ${node.from}-${node.to}`);
  return nodes;
}

describe('front matter in the editor', () => {
  it('styles the block from "---" to the closing "---" as front matter, not as a heading', () => {
    const text = '---\ntitle: Notes\ntags: a, b\n---\n# Heading\n';
    const state = EditorState.create({ doc: text, extensions });
    expect(topLevel(state)).toEqual(['FrontMatter 0-31', 'ATXHeading1 32-41']);
    const classes = lineClasses(state);
    for (const line of classes.slice(0, 4)) {
      expect(line).toContain('cm-md-frontmatter');
      expect(line.join(' ')).not.toMatch(/cm-md-h\d/);
    }
    expect(classes[4]).toContain('cm-md-h1');
  });

  it.each([
    ['closed by "..."', '---\nk: v\n...\nbody\n', ['FrontMatter 0-12', 'Paragraph 13-17']],
    [
      'with blanks after the opening marker and around the closing one',
      '---  \nk: v\n  --- \n',
      ['FrontMatter 0-17'],
    ],
    ['at the very end', '---\nk: v\n---', ['FrontMatter 0-12']],
  ])('knows front matter %s', (_name, text, nodes) => {
    expect(topLevel(EditorState.create({ doc: text, extensions }))).toEqual(nodes);
  });

  it.each([
    ['without a key line', '---\njust text\n---\n', ['HorizontalRule 0-3', 'SetextHeading2 4-17']],
    ['not at the start', '\n---\nk: v\n---\n', ['HorizontalRule 1-4', 'SetextHeading2 5-13']],
    ['never closed', '---\nk: v\n', ['HorizontalRule 0-3', 'Paragraph 4-8']],
  ])('reads a block %s as Markdown', (_name, text, nodes) => {
    expect(topLevel(EditorState.create({ doc: text, extensions }))).toEqual(nodes);
  });

  it('turns the first lines into front matter once the closing line is typed, and back', () => {
    const text = `---\ntitle: x\n\n${'A paragraph.\n\n'.repeat(20)}Last.\n`;
    let state = parsed(EditorState.create({ doc: text, extensions }));
    expect(topLevel(state)[0]).toBe('HorizontalRule 0-3');
    // Typed key by key, each keystroke re-parsing what it changed.
    const at = text.indexOf('Last.');
    for (const [i, key] of ['-', '-', '-', '\n'].entries()) {
      state = parsed(state.update({ changes: { from: at + i, insert: key } }).state);
    }
    expect(topLevel(state)[0]).toBe(`FrontMatter 0-${at + 3}`);
    state = parsed(state.update({ changes: { from: at, to: at + 1 } }).state);
    expect(topLevel(state)[0]).toBe('HorizontalRule 0-3');
  });

  it('knows front matter in a large document parsed in chunks, also after the closing line is typed', () => {
    const body = generateMarkdown(chunkedParseMinLength * 2)
      .replace(/^---\n[^]*?\n---\n/, '')
      .replace(/^---$/gm, '***');
    let state = parsed(EditorState.create({ doc: `---\ntitle: x\n\n${body}`, extensions }));
    expect(topLevel(state)[0]).toBe('HorizontalRule 0-3');
    // The closing line goes below the first chunk's usual end.
    const at = state.doc.line(state.doc.lineAt(5000).number + 1).from;
    state = parsed(state.update({ changes: { from: at, insert: '---\n' } }).state);
    expect(topLevel(state)[0]).toBe(`FrontMatter 0-${at + 3}`);
  });
});

describe('front matter on screen', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });

  it('draws the front matter lines with the front-matter class and no heading class', () => {
    view = new EditorView({
      state: EditorState.create({
        doc: '---\ntitle: Notes\n---\nText\n',
        extensions: [extensions, syntaxHighlighting(editorHighlightStyle)],
      }),
      parent: document.body,
    });
    // Parsed whole, and the tree handed to the view, however slow the machine.
    ensureSyntaxTree(view.state, view.state.doc.length, 1e9);
    view.dispatch({});
    const lines = [...view.dom.querySelectorAll('.cm-line')];
    for (const line of lines.slice(0, 3)) {
      expect(line.querySelector('.cm-md-frontmatter')).not.toBeNull();
      expect(line.querySelector('[class*="cm-md-h"]')).toBeNull();
    }
  });
});
