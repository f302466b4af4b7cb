import { unified } from 'unified';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import { describe, expect, it } from 'vitest';
import { atxHeadingContent, BlockScanner, tableCellCount } from './blockScanner';
import { codeBlockRanges } from './codeBlocks';
import { extractHeadings } from './headings';
import {
  generateDocument,
  headingSummary,
  remarkTopLevelHeadings,
  seededRandom,
} from './testDocuments';

/** "level line text" of each heading the outline finds. */
function outline(text: string): string[] {
  return headingSummary(extractHeadings(text));
}

/** 1-based numbers of the lines the scanner puts in code blocks. */
function codeLines(text: string): number[] {
  const scanner = new BlockScanner();
  return text.split('\n').flatMap((line, index) => {
    scanner.feed(line);
    return scanner.code ? [index + 1] : [];
  });
}

describe('the block scanner on the constructs scans disagreed about', () => {
  it.each([
    [
      'indented code after a paragraph and a blank line is no fence',
      'para\n\n    ```\n    code\n\n# After',
      ['1 6 After'],
    ],
    [
      'a shorter fence inside a longer one does not close it',
      '````\n```\n# in\n````\n# out',
      ['1 5 out'],
    ],
    ['a fence of the other character does not close it', '~~~\n```\n# in\n~~~\n# out', ['1 5 out']],
    ['a closing fence takes only blanks after it', '```\n``` x\n# in\n```\n# out', ['1 5 out']],
    [
      'a backtick fence whose info string holds a backtick is no fence',
      '``` a`b\n# out',
      ['1 2 out'],
    ],
    [
      'a tilde fence may have backticks in its info string',
      '~~~ a`b\n# in\n~~~\n# out',
      ['1 4 out'],
    ],
    [
      'a fence indented three columns opens; four is indented code',
      '   ```\n# in\n```\n\n    ```\n# out',
      ['1 6 out'],
    ],
    ['an unclosed fence runs to the end', 'text\n```\n# in\n\n# still in', []],
    ['indented code cannot interrupt a paragraph', 'para\n    # not code\n# real', ['1 3 real']],
    ['a heading may be indented up to three columns', '   # three\n    # four', ['1 1 three']],
    [
      'seven number signs or no blank after them make no heading',
      '####### seven\n#none\n# ok',
      ['1 3 ok'],
    ],
    [
      'a closing sequence goes, a run that is not one stays',
      '# A ##\n# B#\n# C \\#',
      ['1 1 A', '1 2 B#', '1 3 C \\#'],
    ],
    [
      'a setext heading spans its whole paragraph',
      'one\ntwo\n---\n\nthree\n===',
      ['2 1 one two', '1 5 three'],
    ],
    [
      'a setext underline may be indented three columns, and is one character or more',
      'a\n   -\n\nb\n    -',
      ['2 1 a'],
    ],
    ['"---" after a blank line is a thematic break', 'a\n\n---\n', []],
    [
      'headings in quotes and list items are not the top level',
      '> # q\n- # l\n\n  # in item\n# top',
      ['1 5 top'],
    ],
    ['a heading ends a lazy quote paragraph', '> quote\ntext\n# top', ['1 3 top']],
    ['a setext underline cannot continue a quote lazily', '> quote\n===\n\n> q\n---', []],
    [
      'a list item continues over a blank line when indented',
      '- item\n\n  # in\n\n # top',
      ['1 5 top'],
    ],
    ['an empty item ends at a blank line', '-\n\n  # top', ['1 3 top']],
    [
      'an ordered item starting at 2 cannot interrupt a paragraph',
      'text\n2) more\n===',
      ['1 1 text 2) more'],
    ],
    ['an item may interrupt a paragraph', 'text\n- item\n===', []],
    ['tabs count to the next multiple of four', '-\tfoo\n\n\t# in item\n\n \t# in item too', []],
    [
      'a table row is no setext heading',
      '| a | b |\n| - | - |\n| c | d |\n===\n---\nx\n---',
      ['2 6 x'],
    ],
    [
      'a paragraph line heads a table when the delimiter row has as many cells',
      'p\na | b\n--|--\n---',
      [],
    ],
    ['HTML blocks of kinds 1 to 5 span blank lines', '<!--\n\n# in\n-->\n# out', ['1 5 out']],
    ['an HTML block of kind 6 ends at a blank line', '<div>\n# in\n\n# out', ['1 4 out']],
    ['an HTML block of kind 7 cannot interrupt a paragraph', 'p\n<span>\n===', ['1 1 p <span>']],
  ])('%s', (_name, text, headings) => {
    expect(outline(text)).toEqual(headings);
  });

  it('marks fence lines, fenced content and indented code, and nothing else, as code', () => {
    const text = 'a\n\n    code\n\n    more\nb\n> ```\n> in\n\nafter\n- ~~~\n  in item\nout';
    expect(codeLines(text)).toEqual([3, 4, 5, 7, 8, 11, 12]);
  });

  it('reports where top-level blocks start and which lines open list items', () => {
    const scanner = new BlockScanner();
    const seen = 'para\n\n  indented para\n- item\n\n  continued\n\n# top\n> quote\nlazy'
      .split('\n')
      .map((line) => {
        scanner.feed(line);
        return `${scanner.topLevelStart ? 'T' : '.'}${scanner.opensListItem ? 'L' : '.'}${scanner.blank ? 'B' : '.'}`;
      });
    expect(seen).toEqual(['T..', '..B', 'T..', 'TL.', '..B', '...', '..B', 'T..', 'T..', '...']);
  });
});

describe('block scanner helpers', () => {
  it.each([
    ['# A', { level: 1, text: 'A' }],
    ['###### A #', { level: 6, text: 'A' }],
    ['## ##', { level: 2, text: '' }],
    ['#', { level: 1, text: '' }],
    ['# a#b #', { level: 1, text: 'a#b' }],
    ['####### A', null],
    ['#A', null],
  ])('reads the ATX heading %j', (line, content) => {
    expect(atxHeadingContent(line)).toEqual(content);
  });

  it.each([
    ['| a | b |', 2],
    ['a | b | c', 3],
    ['| a \\| b |', 1],
    ['|---|:-:|', 2],
  ])('counts the cells of %j', (row, cells) => {
    expect(tableCellCount(row)).toBe(cells);
  });

  it('gives code blocks as offset ranges, front matter left out', () => {
    const text = '---\nk: ```\n---\ntext\n```\ncode\n```\nafter\n\n    indented';
    const ranges = codeBlockRanges(text);
    expect(ranges.map(([start, end]) => text.slice(start, end))).toEqual([
      '```\ncode\n```\n',
      '    indented',
    ]);
  });
});

const remark = unified().use(remarkParse).use(remarkGfm).use(remarkFrontmatter);

interface CodeNode {
  type: string;
  children?: CodeNode[];
  position?: { start: { line: number }; end: { line: number; column: number } };
}

/** The non-blank lines of remark's code blocks, at any depth. */
function remarkCodeLines(text: string): number[] {
  const lines = text.split('\n');
  const found = new Set<number>();
  const visit = (node: CodeNode) => {
    if (node.type === 'code' && node.position) {
      const { start, end } = node.position;
      // A block closed by its container's end ends at the start of the next line.
      const last = end.column === 1 ? end.line - 1 : end.line;
      for (let line = start.line; line <= last; line += 1) {
        if (lines[line - 1].trim() !== '') found.add(line);
      }
    }
    node.children?.forEach(visit);
  };
  visit(remark.parse(text) as CodeNode);
  return [...found].sort((a, b) => a - b);
}

// remark (micromark) is a CommonMark parser of its own: on random documents
// the scanner must find the same top-level headings and code lines. Two of
// remark's readings are kept out of the documents (see testDocuments.ts):
// a first line "---" that opens no front matter, and (its deviation from
// CommonMark) a list item after indented code, which remark reads as
// paragraph text when an ordered item starts at another number than 1 or
// an item is empty.
describe('the block scanner against remark on generated documents', { timeout: 60_000 }, () => {
  const random = seededRandom(20240611);
  const documents = Array.from({ length: 400 }, () => generateDocument(random, 14));

  it('finds the same top-level headings', () => {
    let headings = 0;
    for (const [index, text] of documents.entries()) {
      const expected = remarkTopLevelHeadings(text);
      headings += expected.length;
      expect(outline(text), `document ${index}: ${JSON.stringify(text)}`).toEqual(expected);
    }
    // The documents are not trivially empty of headings.
    expect(headings).toBeGreaterThan(documents.length);
  });

  it('finds the same code lines', () => {
    for (const [index, text] of documents.entries()) {
      const nonBlank = codeLines(text).filter((line) => text.split('\n')[line - 1].trim() !== '');
      const fromRanges = codeBlockRanges(text).length > 0;
      expect(nonBlank, `document ${index}: ${JSON.stringify(text)}`).toEqual(remarkCodeLines(text));
      expect(fromRanges).toBe(nonBlank.length > 0);
    }
  });
});
