import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { extractHeadings, headingsFromSites } from '../../base/markdown';
import { headingSummary } from '../../base/markdown/testDocuments';
import { editorMarkdown } from './markdownSupport';
import { headingSitesOf } from './outlineHeadings';

const extensions = editorMarkdown();

/** The top-level nodes of the editor's tree for `text`, as "Name" (children of block quotes too). */
function blocks(text: string): string[] {
  const state = EditorState.create({ doc: text, extensions });
  const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
  const names: string[] = [];
  for (let node = tree.topNode.firstChild; node; node = node.nextSibling) {
    if (node.name === 'Blockquote') {
      const inner: string[] = [];
      for (let child = node.firstChild; child; child = child.nextSibling)
        if (child.name !== 'QuoteMark') inner.push(child.name);
      names.push(`Blockquote(${inner.join(' ')})`);
    } else names.push(node.name);
  }
  return names;
}

function outline(text: string): string[] {
  const state = EditorState.create({ doc: text, extensions });
  const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
  return headingSummary(headingsFromSites(headingSitesOf(state.doc, tree)));
}

describe('a line of dashes under a table', () => {
  it.each([
    ['after body rows', '| a | b |\n| - | - |\n| 1 | 2 |\n---\n', ['Table', 'HorizontalRule']],
    ['right under the delimiter row', '| a | b |\n|---|---|\n---', ['Table', 'HorizontalRule']],
    [
      'with trailing blanks',
      'a | b\n--|--\n1 | 2\n-----  \nafter',
      ['Table', 'HorizontalRule', 'Paragraph'],
    ],
    ['indented up to three spaces', '| a |\n| - |\n   ---', ['Table', 'HorizontalRule']],
    [
      'inside a block quote',
      '> | a | b |\n> |---|---|\n> | 1 | 2 |\n> ---\n',
      ['Blockquote(Table HorizontalRule)'],
    ],
  ])('is a rule, not a heading underline, %s', (_name, text, expected) => {
    expect(blocks(text)).toEqual(expected);
    expect(outline(text)).toEqual([]);
  });

  it.each([
    ['under a paragraph', 'text\n---\n', ['SetextHeading2']],
    ['under a paragraph holding a pipe but no delimiter row', 'a | b\n---\n', ['SetextHeading2']],
    [
      'under a header whose delimiter row has other cells',
      '| a | b |\n| - |\n---\n',
      ['SetextHeading2'],
    ],
    ['of equals signs under a paragraph', 'text\n===\n', ['SetextHeading1']],
  ])('still underlines a heading %s', (_name, text, expected) => {
    expect(blocks(text)).toEqual(expected);
  });

  it('matches what the outline scanner outside the editor reads', () => {
    const text = '# Top\n\n| a | b |\n|---|---|\n| 1 | 2 |\n---\n\ntext\n---\n';
    expect(outline(text)).toEqual(headingSummary(extractHeadings(text)));
    expect(outline(text)).toEqual(['1 1 Top', '2 8 text']);
  });
});
