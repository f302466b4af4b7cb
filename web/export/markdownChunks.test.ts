import type { Root } from 'mdast';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import { unified } from 'unified';
import { describe, expect, it, vi } from 'vitest';
import { generateMarkdown } from '../../bench/editor/generate';
import { parseInPieces, splitMarkdown } from './markdownChunks';

const processor = unified().use(remarkParse).use(remarkFrontmatter).use(remarkGfm).use(remarkMath);
const parse = (text: string) => processor.parse(text) as Root;

/** The tree without positions, which count from each piece's start. */
function withoutPositions(node: unknown): unknown {
  if (Array.isArray(node)) return node.map(withoutPositions);
  if (typeof node !== 'object' || node === null) return node;
  return Object.fromEntries(
    Object.entries(node)
      .filter(([key]) => key !== 'position')
      .map(([key, value]) => [key, withoutPositions(value)]),
  );
}

/** Paragraphs to fill pieces with, so that every blank line is a place to cut. */
const filler = Array.from({ length: 4 }, (_, i) => `Filler paragraph ${i} with text.`).join('\n\n');

// Each document puts a block that may run over blank lines (or a reference
// to something defined far away) among filler, with pieces of 40 characters.
const documents: [string, string][] = [
  ['a fence with blank lines', `${filler}\n\n\`\`\`\ncode\n\nStill code\n\n\`\`\`\n\n${filler}`],
  [
    'a tilde fence holding a backtick fence',
    `${filler}\n\n~~~~\n\`\`\`\n\nInside\n~~~~\n\n${filler}`,
  ],
  ['math with blank lines', `${filler}\n\n$$\na\n\nStill math\n$$\n\n${filler}`],
  ['an HTML comment with blank lines', `${filler}\n\n<!--\n\nHidden\n\n-->\n\n${filler}`],
  ['a script block with blank lines', `${filler}\n\n<script>\n\nx()\n\n</script>\n\n${filler}`],
  ['math opened inside an HTML block', `${filler}\n\n<div>\n$$\nx\n\ny\n$$\n\nLater\n\n${filler}`],
  ['a loose list', `${filler}\n\n- one\n\n- two\n\n  More of two\n\n1. a\n\n2. b\n\n${filler}`],
  [
    'a fence inside a list item',
    `${filler}\n\n- item\n\n  \`\`\`\n  a\n\n  b\n  \`\`\`\n\n${filler}`,
  ],
  ['indented code with blank lines', `${filler}\n\n    code\n\n    more code\n\n${filler}`],
  ['blockquotes after each other', `${filler}\n\n> one\n\n> two\n\n${filler}`],
  ['front matter with blank lines', `---\ntitle: x\n\nmore: y\n---\n\n${filler}\n\n${filler}`],
  [
    'a link defined later',
    `See [the site] and [text][Site].\n\n${filler}\n\n[The  SITE]: https://a.example "t"\n`,
  ],
  ['a link defined earlier', `[site]: https://a.example\n\n${filler}\n\n[site] and [site][]\n`],
  [
    'footnotes defined at the end',
    `One[^a] two[^b].\n\n${filler}\n\nThree[^a].\n\n${filler}\n\n[^a]: Note a.\n\n[^b]: Note b\n\n    with more.\n`,
  ],
  ['an undefined reference', `[nothing] here\n\n${filler}\n\n[^none] there\n`],
  ['a label with brackets', `[a\\]b] x\n\n${filler}\n\n[a\\]b]: /u\n`],
  [
    'a last piece ending in an open fence',
    `[x]\n\n${filler}\n\n[x]: /u\n\n${filler}\n\n\`\`\`\nopen`,
  ],
  ['tables', `${filler}\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n| c |\n| - |\n\n${filler}`],
];

describe('parsing in pieces', () => {
  it.each(documents)('gives the tree of one parse: %s', (_, text) => {
    expect(splitMarkdown(text, 40).join('')).toBe(text);
    expect(withoutPositions(parseInPieces(text, parse, 40))).toEqual(withoutPositions(parse(text)));
  });

  // Two remark parses of 120 KB: seconds on a loaded machine.
  it('cuts long documents, and gives their tree too', { timeout: 60_000 }, () => {
    const text = generateMarkdown(120 * 1024);
    const pieces = splitMarkdown(text, 8 * 1024);
    expect(pieces.length).toBeGreaterThan(10);
    expect(pieces.join('')).toBe(text);
    expect(withoutPositions(parseInPieces(text, parse, 8 * 1024))).toEqual(
      withoutPositions(parse(text)),
    );
  });

  it('parses a short text at once', () => {
    const counted = vi.fn(parse);
    parseInPieces('# short', counted);
    expect(counted).toHaveBeenCalledTimes(1);
  });

  it('does not cut before a list item, a rule or inside front matter', () => {
    const text = `---\na: 1\n\nb: 2\n---\n\n- a\n\n- b\n\n---\n\n1. c\n\nText\n`;
    expect(splitMarkdown(text, 1)).toEqual([text.slice(0, text.indexOf('Text')), 'Text\n']);
  });
});
