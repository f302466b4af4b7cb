import { ensureSyntaxTree, Language } from '@codemirror/language';
import { EditorState, type StateField } from '@codemirror/state';
import { Tree } from '@lezer/common';
import { describe, expect, it } from 'vitest';
import { generateMarkdown } from '../../../bench/editor/generate';
import { generateDocument, seededRandom } from '../../base/markdown/testDocuments';
import {
  chunkedParseMinLength,
  parsedAboveViewportLength,
  skipBeforeViewportLength,
  type ChunkedMarkdownParser,
} from './chunkedParser';
import { editorMarkdown } from './markdownSupport';

const chunked = editorMarkdown().language.parser as ChunkedMarkdownParser;
/** The editor's Markdown parser itself (front matter included), which parses whole documents. */
const inner = chunked.inner;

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
  '---\ntitle: not front matter here\n---\n',
  '  indented paragraph\n\n   # indented heading\n\n    indented code\n',
  '- item\n\n  continued\n\n  ```\n  fenced in item\n\n  ```\n',
  '> quote\nlazy line\n\n>     code in quote\n',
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

  it('gives the same tree as a whole-document parse for generated documents of every construct', () => {
    const random = seededRandom(4242);
    for (let round = 0; round < 6; round += 1) {
      const parts: string[] = [];
      while (parts.join('\n').length < chunkedParseMinLength * 2)
        parts.push(generateDocument(random, 12));
      expectSameTree(parts.join('\n'), `generated round ${round}`);
    }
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

  it('keeps the same tree while edits make and unmake the leading front matter', () => {
    const head = '---\ntitle: x\n---\n\n# First\n\ntext\n\n';
    let state = EditorState.create({
      doc: head + generateMarkdown(200_000),
      extensions: editorMarkdown(),
    });
    ensureSyntaxTree(state, state.doc.length, 1e9);
    const closing = head.indexOf('---', 3);
    const edits = [
      { from: closing, to: closing + 4 }, // the closing line removed: no front matter
      { from: closing, insert: '---\n' }, // typed back
      { from: 0, to: 4 }, // the opening line removed
      { from: 0, insert: '---\n' },
      { from: closing + 5, insert: 'x' }, // typing just below it
    ];
    for (const changes of edits) {
      state = state.update({ changes }).state;
      const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
      const expected = structure(inner.parse(state.doc.toString()));
      expect(structure(tree), JSON.stringify(changes)).toEqual(expected);
    }
  });

  it('parses a changed chunk again only around the edit, reusing its other blocks', () => {
    // The named nodes hanging under the document and its anonymous groups and chunks.
    const blocks = (tree: Tree): Set<Tree> => {
      const found = new Set<Tree>();
      const visit = (node: Tree) => {
        for (const child of node.children) {
          if (!(child instanceof Tree)) continue;
          if (child.type.isAnonymous) visit(child);
          else found.add(child);
        }
      };
      visit(tree);
      return found;
    };
    const text = generateMarkdown(300_000);
    let state = EditorState.create({ doc: text, extensions: editorMarkdown() });
    const before = blocks(ensureSyntaxTree(state, state.doc.length, 1e9)!);
    for (const insert of ['x', 'y', ' ', '*']) {
      const at = text.indexOf('.', 150_000);
      state = state.update({ changes: { from: at, insert } }).state;
      const after = blocks(ensureSyntaxTree(state, state.doc.length, 1e9)!);
      const parsedAgain = [...after].filter((block) => !before.has(block));
      // The edited paragraph and a few blocks beside it; the chunk holds about 30.
      expect(parsedAgain.length, `blocks parsed again after typing ${insert}`).toBeLessThanOrEqual(
        8,
      );
      for (const block of after) before.add(block);
    }
    const expected = structure(inner.parse(state.doc.toString()));
    expect(structure(ensureSyntaxTree(state, state.doc.length, 1e9)!)).toEqual(expected);
  });
});

// The editor's parse context: the view tells it the viewport, and the parse
// skips text far above it until it comes into view. The context is reached
// through the language's state field and driven as the view's parse worker
// drives it (`ensureSyntaxTree` would widen the viewport to the whole text).
interface ParseContextInternals {
  readonly tree: Tree;
  updateViewport(viewport: { from: number; to: number }): boolean;
  work(budgetMs: number, upto?: number): boolean;
}
const languageState = (Language as unknown as { state: StateField<{ context: unknown }> }).state;
const parseContext = (state: EditorState) =>
  state.field(languageState).context as ParseContextInternals;

/** Named nodes that lie wholly inside `from`–`to`. */
function structureWithin(tree: Tree, from: number, to: number): string[] {
  const nodes: string[] = [];
  tree.iterate({
    from,
    to,
    enter: (node) => {
      if (node.from >= from && node.to <= to) nodes.push(`${node.name} ${node.from}-${node.to}`);
    },
  });
  return nodes;
}

describe('chunked Markdown parsing in an editor scrolled far down', { timeout: 60_000 }, () => {
  const text = trickyDocument() + generateMarkdown(400_000) + trickyDocument();
  /**
   * The parse starts at the last cut some way above the viewport; in these
   * texts cuts lie up to about 14 K apart (a fence a list item's tail leaves
   * open runs over several parts).
   */
  const parsedBeforeViewport = parsedAboveViewportLength + 16_384;
  const whole = inner.parse(text);

  function scrolledTo(doc: string, from: number): EditorState {
    const state = EditorState.create({ doc, extensions: editorMarkdown() });
    parseContext(state).updateViewport({ from, to: from + 4000 });
    return state;
  }

  /** Parses as the view does, up to `upto`, and answers the tree. */
  function parseUpTo(state: EditorState, upto: number): Tree {
    const context = parseContext(state);
    context.work(1e9, upto);
    return context.tree;
  }

  it.each([0.3, 0.5, 0.77, 0.95])(
    'parses the viewport at %f of the document exactly and skips the text far above it',
    (fraction) => {
      const from = Math.floor(text.length * fraction);
      const tree = parseUpTo(scrolledTo(text, from), from + 4000);
      expect(structureWithin(tree, from, from + 4000)).toEqual(
        structureWithin(whole, from, from + 4000),
      );
      const gap = structureWithin(tree, skipBeforeViewportLength, from - parsedBeforeViewport);
      expect(gap, 'nothing parsed well above the viewport').toEqual([]);
    },
  );

  it('keeps the text above skipped while the viewport moves up a little', () => {
    const from = Math.floor(text.length * 0.7);
    const state = scrolledTo(text, from);
    parseUpTo(state, from + 4000);
    // A restart: skipped text came into view, and the parse starts over.
    for (const up of [300, 2000, 8000])
      expect(
        parseContext(state).updateViewport({ from: from - up, to: from - up + 4000 }),
        `restarted after moving up by ${up}`,
      ).toBe(false);
  });

  it('parses skipped text once it scrolls into view', () => {
    const from = Math.floor(text.length * 0.8);
    const state = scrolledTo(text, from);
    parseUpTo(state, from + 4000);
    parseContext(state).updateViewport({ from: 100_000, to: 104_000 });
    const tree = parseUpTo(state, from + 4000);
    expect(structureWithin(tree, 100_000, 104_000)).toEqual(
      structureWithin(whole, 100_000, 104_000),
    );
  });

  it('keeps the text above skipped while typing in the viewport, and the viewport exact', () => {
    const from = Math.floor(text.length * 0.6);
    let state = scrolledTo(text, from);
    parseUpTo(state, from + 4000);
    for (const [i, insert] of ['x', '\n\n# Typed\n\n', '```\n', 'y'].entries()) {
      state = state.update({ changes: { from: from + 1000 + i, insert } }).state;
      const tree = parseUpTo(state, from + 4000);
      const expected = inner.parse(state.doc.toString());
      expect(structureWithin(tree, from, from + 4000), `after typing ${i}`).toEqual(
        structureWithin(expected, from, from + 4000),
      );
      expect(structureWithin(tree, skipBeforeViewportLength, from - parsedBeforeViewport)).toEqual(
        [],
      );
    }
  });
});
