import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import type { Tree } from '@lezer/common';
import { describe, expect, it } from 'vitest';
import { generateMarkdown } from '../../../bench/editor/generate';
import { chunkedParseMinLength } from './chunkedParser';
import { editorMarkdown } from './markdownSupport';

const inner = markdown({ base: markdownLanguage }).language.parser;
const chunked = editorMarkdown().language.parser;

/** Every named node as "Name from-to", in document order. */
function structure(tree: Tree): string[] {
  const nodes: string[] = [];
  tree.iterate({
    enter: (node) => {
      nodes.push(`${node.name} ${node.from}-${node.to}`);
    },
  });
  return nodes;
}

function expectSameTree(text: string, label: string): void {
  const expected = structure(inner.parse(text));
  const actual = structure(chunked.parse(text));
  if (actual.join('\n') === expected.join('\n')) return;
  const index = actual.findIndex((node, i) => node !== expected[i]);
  throw new Error(
    `${label}: trees differ at node ${index}: chunked ${actual[index]} / whole ${expected[index]} near ${JSON.stringify(
      text.slice(
        Math.max(0, Number(expected[index]?.split(' ')[1]?.split('-')[0] ?? 0) - 40),
        Number(expected[index]?.split(' ')[1]?.split('-')[0] ?? 0) + 40,
      ),
    )}`,
  );
}

/** Constructs whose blocks span blank lines or continue after them, each followed by a heading. */
const tricky = [
  '```js\nconst a = 1;\n\n# not a heading\n\n```\n',
  '~~~\ncode\n\n# inside\n~~~~\n',
  '````\n```\n\n# still code\n````\n',
  '<!-- a comment\n\n# hidden\n\n-->\n',
  '<pre>\nkeep\n\n# pre\n</pre>\n',
  '<div>\nhtml block\n\nafter blank\n</div>\n',
  '- loose\n\n- list\n\n  continued\n',
  '1. one\n\n2. two\n',
  '> quote\n\n> again\n',
  '    indented code\n\n    more code\n',
  '- item\n\n  ```\n  fenced in list\n\n# x\n  ```\n',
  '- nested\n    - deeper\n\n          ```\n          code\n\n# y\n          ```\n',
  '> ```\n> quoted fence\n\n# after quote\n',
  '| a | b |\n| --- | --- |\n| 1 | 2 |\n',
  'Setext\n======\n\nAnother\n---\n',
  '[ref]: https://example.com\n\nText with [ref] and ![img](x.png).\n',
  '<script>\nlet x = 1;\n\n# in script\n</script>\n',
  '<?php\n\n# pi\n?>\n',
  '    ```\nnot a fence\n',
  'text\n    ```\nstill paragraph\n',
];

function trickyDocument(): string {
  const parts: string[] = [];
  for (let round = 0; parts.join('\n').length < chunkedParseMinLength * 2; round += 1) {
    tricky.forEach((block, i) =>
      parts.push(`# Part ${round}.${i}\n\n${'filler text '.repeat((i * 37) % 200)}\n`, block),
    );
  }
  return parts.join('\n');
}

// Whole-document parses of large texts are slow on a busy machine.
describe('chunked Markdown parsing', { timeout: 60_000 }, () => {
  it('parses a small document exactly like the Markdown parser', () => {
    expectSameTree(tricky.join('\n'), 'small');
  });

  it('gives the same tree as a whole-document parse for a large generated document', () => {
    const text = generateMarkdown(300_000);
    expectSameTree(text, 'generated');
    expect(chunked.parse(text).children.length).toBeGreaterThan(1);
  });

  it('gives the same tree around fences, HTML blocks, lists and quotes that span blank lines', () => {
    expectSameTree(trickyDocument(), 'tricky');
  });

  it('handles an unclosed fence that runs to the end of a large document', () => {
    expectSameTree(
      generateMarkdown(100_000) + '\n\n```\nnever closed\n\n# no heading\n',
      'unclosed',
    );
    expectSameTree('~~~~\n' + generateMarkdown(100_000), 'fence first');
  });

  it('keeps the same tree through incremental edits', () => {
    const base = trickyDocument();
    let state = EditorState.create({ doc: base, extensions: editorMarkdown() });
    ensureSyntaxTree(state, state.doc.length, 1e9);
    const inserts = ['x', '```\n', '\n\n# New\n\n', '- ', '<!--\n', '-->\n', '\n', '~~~\n', '> '];
    let seed = 7;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    for (let i = 0; i < 60; i += 1) {
      const length = state.doc.length;
      const from = random(length);
      const changes =
        i % 4 === 3
          ? { from, to: Math.min(length, from + random(200)) }
          : { from, insert: inserts[random(inserts.length)] };
      state = state.update({ changes }).state;
      const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
      const expected = structure(inner.parse(state.doc.toString()));
      expect(structure(tree), `after edit ${i} (${JSON.stringify(changes)})`).toEqual(expected);
    }
  });
});
